/*
 * Turns a gathered page snapshot into a list of writes, and the page's answer to those writes into
 * a report. PlanFill runs the rules on the snapshot and keeps both the writes and the report they
 * would give if all succeed. FinishFill then compares the number of writes applied with the plan.
 * It keeps the planned report on full success and otherwise has EndedAt rebuild the counts up to
 * the failure.
 */
#include "automation/fill_plan.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "automation/form_filler.h"
#include "base/display_text.h"

namespace quillorn {
namespace {

using nlohmann::json;

// The report of a fill whose apply ended before write `failed`.
FillReport EndedAt(const FillPlan& plan, std::size_t failed, const std::string& why) {
  // With no write left to blame, as when the error came after the last one or the plan had none,
  // the planned counts stand and only the failure is added.
  if (failed >= plan.writes.size()) {
    FillReport report = plan.report;
    report.ended_early = true;
    report.failure = DisplayText(why);
    return report;
  }
  FillReport report;
  report.passwords_withheld = plan.report.passwords_withheld;
  // Writes before `failed` were made. If write 2 fails after one value and one option, the report
  // counts one of each.
  for (std::size_t k = 0; k < failed; ++k) {
    ++(plan.writes[k].option ? report.options_selected : report.values_written);
  }
  const PageWrite& w = plan.writes[failed];
  // Documents count from 0, so a failure in document 0 means one was begun.
  report.documents = w.document + 1;
  report.elements_visited = w.elements_visited;
  report.ended_early = true;
  report.failure = ElementPlace(w.document, w.element) + DisplayText(why);
  return report;
}

}  // namespace

FillPlan PlanFill(std::string_view gathered_json, const FillValues& values) {
  PageSnapshot page(gathered_json);
  FillPlan plan;
  plan.report = FillFormFields(page, values);
  // The snapshot collects the writes while the rules run, so they are taken only afterwards.
  plan.writes = page.TakeWrites();
  plan.writes_json = WritesJson(plan.writes);
  return plan;
}

std::string WritesJson(const std::vector<PageWrite>& writes) {
  // Written by hand: building a JSON object per write costs several times more
  // on lists with thousands of selected options.
  std::string text = "[";
  for (const PageWrite& w : writes) {
    // Only the opening bracket is there before the first item, so that one gets no comma.
    if (text.size() > 1) text += ',';
    text += '[';
    text += std::to_string(w.document);
    text += ',';
    text += std::to_string(w.element);
    text += ',';
    // A number as third item means an option, a string means a value: [0,3,2] against [0,3,"2"].
    if (w.option) {
      text += std::to_string(*w.option);
    } else {
      text += json(DisplayText(w.value))
                  .dump(-1, ' ', /*ensure_ascii=*/true, json::error_handler_t::replace);
    }
    text += ']';
  }
  text += ']';
  return text;
}

FillReport FinishFill(const FillPlan& plan, std::string_view applied_json) {
  json result;
  try {
    result = json::parse(applied_json.begin(), applied_json.end());
  } catch (const json::exception& e) {
    return EndedAt(plan, 0, std::string("unreadable apply result: ") + e.what());
  }
  const auto applied = result.is_object() ? result.find("applied") : result.end();
  // A count above the number of writes is refused too, since `made` is used as an index into them.
  if (applied == result.end() || !applied->is_number_unsigned() ||
      applied->get<std::uint64_t>() > plan.writes.size()) {
    return EndedAt(plan, 0, "unreadable apply result");
  }
  const auto made = static_cast<std::size_t>(applied->get<std::uint64_t>());
  // No write changes more than one control.
  const auto changed = result.find("changed");
  const std::size_t boxes = changed != result.end() && changed->is_number_unsigned() &&
                                    changed->get<std::uint64_t>() <= made
                                ? static_cast<std::size_t>(changed->get<std::uint64_t>())
                                : 0;
  FillReport report;
  const auto error = result.find("error");
  if (error == result.end()) {
    // Fewer writes than planned count as an early end even when no error was given.
    report = made == plan.writes.size()
                 ? plan.report
                 : EndedAt(plan, made, "the apply stopped without saying why");
  } else {
    report = EndedAt(plan, made, error->is_string() ? error->get<std::string>() : error->dump());
  }
  // Set last, because either branch above replaces the whole report.
  report.boxes_changed = boxes;
  return report;
}

}  // namespace quillorn
