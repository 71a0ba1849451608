/*
 * Runs the fill scripts in one private script world and turns their JSON answers into reports.
 * FillPage gathers a snapshot of the controls, has PlanFill choose the writes, applies them and
 * lets AfterFill count what is still empty. The other entry points run further scripts in the same
 * world, because the state and hooks that one script leaves there are visible to the next only in
 * that world. The page entry supplies the main frame and keeps the filled document.
 */
#include "automation/extension/page_fill.h"

#include <string>

#include <nlohmann/json.hpp>

#include "automation/extension/late_fill.h"
#include "automation/extension/script_question.h"
#include "automation/fill_plan.h"
#include "automation/page_scripts.h"

namespace quillorn {
namespace {

// Evaluates `script` and returns its value as a string; empty and `error`
// set when it threw or gave no string.
std::string Evaluate(JSCContext* context, const std::string& script, std::string* error) {
  JSCValue* value =
      jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size()));
  std::string result;
  if (JSCException* exception = jsc_context_get_exception(context)) {
    *error = jsc_exception_get_message(exception);
    // The exception stays on the context until cleared, and the next evaluation would be taken for
    // a failure too.
    jsc_context_clear_exception(context);
  } else if (value != nullptr && jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    result = text;
    g_free(text);
  } else {
    *error = "the script gave no result";
  }
  if (value != nullptr) g_object_unref(value);
  return result;
}

// The hook the page's watchers call, in the world's global.
void OnPageChanged(gpointer page_id) {
  // The hook can be called after the page's entry is gone, so it looks the page up by id instead
  // of holding a pointer.
  if (PageEntry* entry = FindPage(GPOINTER_TO_SIZE(page_id))) ScheduleLateFill(*entry);
}

constexpr const char* kFilledDocumentName = "__quillornFilledDocument";

// The engine's autofill of an input, lent to the apply script.
void AutoFill(JSCValue* element, const char* value, gpointer) {
  webkit_web_form_manager_input_element_auto_fill(element, value);
}

void InstallAutoFill(JSCContext* context) {
  JSCValue* fill =
      jsc_value_new_function(context, "__quillornAutoFill", G_CALLBACK(AutoFill), nullptr, nullptr,
                             G_TYPE_NONE, 2, JSC_TYPE_VALUE, G_TYPE_STRING);
  jsc_context_set_value(context, "__quillornAutoFill", fill);
  // The context keeps its own reference to the function, so the one from its creation is dropped
  // here.
  g_object_unref(fill);
}

// Evaluates `script` in the fill world of the page's main frame; "" when it
// has none, threw or gave no string.
std::string EvaluateInFillWorld(const PageEntry& entry, const std::string& script) {
  // Callers parse the empty string as JSON, which fails quietly and leaves their counts at 0.
  if (entry.main_frame == nullptr) return {};
  JSCContext* context = webkit_frame_get_js_context_for_script_world(entry.main_frame, FillWorld());
  std::string error;
  std::string result = Evaluate(context, script, &error);
  g_object_unref(context);
  return result;
}

void InstallChangeHook(JSCContext* context, guint64 page_id) {
  JSCValue* hook = jsc_value_new_function(context, "__quillornChanged", G_CALLBACK(OnPageChanged),
                                          GSIZE_TO_POINTER(page_id), nullptr, G_TYPE_NONE, 0);
  jsc_context_set_value(context, "__quillornChanged", hook);
  g_object_unref(hook);
}

}  // namespace

WebKitScriptWorld* FillWorld() {
  // Created on first use and then shared by every caller for the life of the process.
  static WebKitScriptWorld* world = webkit_script_world_new_with_name("quillorn-fill");
  return world;
}

FillReport FillPage(PageEntry& entry, const FillValues& values) {
  FillReport report;
  if (entry.main_frame == nullptr) {
    report.ended_early = true;
    report.failure = "no document";
    return report;
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(entry.main_frame, FillWorld());
  // Installed before the gather script runs, since the watchers set up by that script call it.
  InstallChangeHook(context, webkit_web_page_get_id(entry.page));
  JSCValue* document = jsc_context_get_value(context, "document");
  if (entry.document != nullptr) g_object_unref(entry.document);
  // The entry takes over the reference returned above; ForgetDocument or the next fill releases
  // it.
  entry.document = document;
  std::string error;
  const std::string gathered = Evaluate(context, GatherScript(), &error);
  // Nothing has been written yet, so this return skips AfterFill and leaves the focus alone.
  if (!error.empty()) {
    g_object_unref(context);
    report.ended_early = true;
    report.failure = "reading the page failed: " + error;
    return report;
  }
  const FillPlan plan = PlanFill(gathered, values);
  // The apply script borrows this function, so it must be in place before that script is
  // evaluated.
  InstallAutoFill(context);
  const std::string applied = Evaluate(context, ApplyScript(plan.writes_json), &error);
  g_object_unref(context);
  report = FinishFill(plan, applied);
  // FinishFill has just replaced the whole report, so the script error is added afterwards, and
  // only if the report does not already give a reason for ending early.
  if (!error.empty() && !report.ended_early) {
    report.ended_early = true;
    report.failure = "writing to the page failed: " + error;
  }
  // A fill that changed nothing, such as a late one that found no new controls, must not move the
  // user's focus.
  if (report.values_written + report.options_selected > 0) AfterFill(entry, report);
  return report;
}

void AfterFill(const PageEntry& entry, FillReport& report) {
  report.required_empty = 0;
  const std::string result = EvaluateInFillWorld(entry, AfterFillScript());
  // With exceptions off, bad JSON gives a discarded value that is not an object, so the count
  // stays 0.
  const auto counted = nlohmann::json::parse(result, nullptr, /*allow_exceptions=*/false);
  if (counted.is_object() && counted.contains("required_empty") &&
      counted["required_empty"].is_number_unsigned()) {
    report.required_empty = counted["required_empty"].get<std::size_t>();
  }
}

FillReport FillPageAgain(PageEntry& entry, const FillValues& values) {
  // Runs before FillPage's gather script and in the same world, so that script finds what the
  // prelude left.
  EvaluateInFillWorld(entry, FillAgainPrelude());
  return FillPage(entry, values);
}

UndoReport UndoLastFill(const PageEntry& entry, bool outside_text_boxes) {
  UndoReport report;
  const std::string result = EvaluateInFillWorld(entry, UndoFillScript(outside_text_boxes));
  const auto undone = nlohmann::json::parse(result, nullptr, /*allow_exceptions=*/false);
  if (!undone.is_object()) return report;
  // A missing, negative or fractional number counts as 0: an answer with only "restored" at 3
  // reports 3 restored and 0 kept.
  const auto count = [&undone](const char* key) -> std::size_t {
    const auto it = undone.find(key);
    return it != undone.end() && it->is_number_unsigned() ? it->get<std::size_t>() : 0;
  };
  const auto in_text = undone.find("in_text_box");
  // The type is checked first because get would throw on a value that is not a boolean.
  report.in_text_box = in_text != undone.end() && in_text->is_boolean() && in_text->get<bool>();
  report.restored = count("restored");
  report.kept = count("kept");
  return report;
}

bool ShowsFilledDocument(const PageEntry& entry) {
  if (entry.main_frame == nullptr || entry.document == nullptr) return false;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(entry.main_frame, FillWorld());
  // Identity is decided by the script's own === on the document object, so a new document at the
  // same address does not pass for the old one.
  const bool shows = ScriptSaysTrue(context, kFilledDocumentName, entry.document,
                                    std::string(kFilledDocumentName) + " === document");
  g_object_unref(context);
  return shows;
}

}  // namespace quillorn
