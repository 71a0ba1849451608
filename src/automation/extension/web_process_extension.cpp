// Runs inside WebKit's web process. The main window asks it, by user
// message, to fill the loaded page; it answers every message it gets.
//
// Messages (name: parameters -> reply parameters):
//   "quillorn.ping": none -> "(s)" the page's address
//   "quillorn.fill": the fill values (fill_message.h) -> the fill report
//
// The page is read and written by two scripts (page_scripts.h) run in the
// program's own script world, which page scripts can neither see nor change.
#include <webkit/webkit-web-process-extension.h>

#include <map>
#include <string>

#include "automation/fill_message.h"
#include "automation/fill_plan.h"
#include "automation/page_scripts.h"

namespace quillorn {
namespace {

constexpr const char* kPing = "quillorn.ping";
constexpr const char* kFill = "quillorn.fill";

WebKitScriptWorld* FillWorld() {
  static WebKitScriptWorld* world = webkit_script_world_new_with_name("quillorn-fill");
  return world;
}

// The main frame of each page. The default world's window object is made
// anew for every document whose scripts may run, and its signal hands the
// frame over. A document whose own scripts are off (a sandbox policy) gets no
// window object there, yet the program's world can still fill it: for such a
// document the frame comes from the form manager, when form controls join it.
std::map<guint64, WebKitFrame*>& MainFrames() {
  static std::map<guint64, WebKitFrame*> frames;
  return frames;
}

void ForgetPage(gpointer page_id, GObject*) {
  auto& frames = MainFrames();
  auto it = frames.find(GPOINTER_TO_SIZE(page_id));
  if (it == frames.end()) return;
  g_object_unref(it->second);
  frames.erase(it);
}

void RememberMainFrame(WebKitWebPage* page, WebKitFrame* frame) {
  if (!webkit_frame_is_main_frame(frame)) return;
  auto& frames = MainFrames();
  const guint64 id = webkit_web_page_get_id(page);
  auto it = frames.find(id);
  if (it != frames.end()) {
    if (it->second == frame) return;
    g_object_unref(it->second);
  }
  frames[id] = WEBKIT_FRAME(g_object_ref(frame));
}

void OnWindowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  RememberMainFrame(page, frame);
}

void OnFormControlsAssociated(WebKitWebFormManager*, WebKitFrame* frame, GPtrArray*,
                              gpointer page) {
  RememberMainFrame(WEBKIT_WEB_PAGE(page), frame);
}

// Evaluates `script` and returns its value as a string; empty and `error`
// set when it threw or gave no string.
std::string Evaluate(JSCContext* context, const std::string& script, std::string* error) {
  JSCValue* value =
      jsc_context_evaluate(context, script.c_str(), static_cast<gssize>(script.size()));
  std::string result;
  if (JSCException* exception = jsc_context_get_exception(context)) {
    *error = jsc_exception_get_message(exception);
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

FillReport FillPage(WebKitWebPage* page, const FillValues& values) {
  FillReport report;
  auto it = MainFrames().find(webkit_web_page_get_id(page));
  if (it == MainFrames().end()) {
    report.ended_early = true;
    report.failure = "no document";
    return report;
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(it->second, FillWorld());
  std::string error;
  const std::string gathered = Evaluate(context, GatherScript(), &error);
  if (!error.empty()) {
    g_object_unref(context);
    report.ended_early = true;
    report.failure = "reading the page failed: " + error;
    return report;
  }
  const FillPlan plan = PlanFill(gathered, values);
  const std::string applied = Evaluate(context, ApplyScript(plan.writes_json), &error);
  g_object_unref(context);
  report = FinishFill(plan, applied);
  if (!error.empty() && !report.ended_early) {
    report.ended_early = true;
    report.failure = "writing to the page failed: " + error;
  }
  return report;
}

gboolean OnUserMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, kPing) == 0) {
    const char* uri = webkit_web_page_get_uri(page);
    webkit_user_message_send_reply(
        message, webkit_user_message_new(kPing, g_variant_new("(s)", uri != nullptr ? uri : "")));
    return TRUE;
  }
  if (g_strcmp0(name, kFill) == 0) {
    FillReport report;
    if (auto values = FillValuesFromVariant(webkit_user_message_get_parameters(message))) {
      report = FillPage(page, *values);
    } else {
      report.ended_early = true;
      report.failure = "the fill request could not be read";
    }
    webkit_user_message_send_reply(message,
                                   webkit_user_message_new(kFill, FillReportToVariant(report)));
    return TRUE;
  }
  return FALSE;  // not ours: WebKit answers it with an error
}

void OnPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnUserMessage), nullptr);
  g_signal_connect(webkit_web_page_get_form_manager(page, FillWorld()), "form-controls-associated",
                   G_CALLBACK(OnFormControlsAssociated), page);
  g_object_weak_ref(G_OBJECT(page), ForgetPage, GSIZE_TO_POINTER(webkit_web_page_get_id(page)));
}

}  // namespace
}  // namespace quillorn

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(
    WebKitWebProcessExtension* extension) {
  using namespace quillorn;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(OnWindowObjectCleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
}
