// Filling a real page in two script calls: the rules run on the gathered
// snapshot (page_snapshot.h), and their writes go back to the page as JSON
// for the apply script (page_scripts.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "automation/fill_report.h"
#include "automation/fill_values.h"
#include "automation/page_snapshot.h"

namespace quillorn {

struct FillPlan {
  // The writes in the order the rules made them.
  std::vector<PageWrite> writes;
  // The same writes for ApplyScript.
  std::string writes_json;
  // The walk over the snapshot: what the page holds once every write is made.
  FillReport report;
};

// Runs FillFormFields over the gather script's result. Never throws on bad
// input: an unreadable result ends the walk before any write, and the
// report says why.
FillPlan PlanFill(std::string_view gathered_json, const FillValues& values);

// The writes as the apply script takes them, one JSON array in ASCII whose
// items are arrays:
//   [D, E, "value"]   set the value of field E of document D
//   [D, E, J]         select option J of list E of document D
// D is the document's place in the gathered list, E the element's index in
// its document, J the option's index in the list's options. Values that are
// not valid UTF-8 have their invalid bytes replaced by U+FFFD.
std::string WritesJson(const std::vector<PageWrite>& writes);

// The report of the whole fill, from the apply script's result: the plan's
// report when every write was made; else counted up to the write that failed,
// which ends the fill (a result that cannot be read counts as no write made).
// The controls changed are the apply script's count ("changed"); 0 when it
// gave none that can be, that is one above the writes made.
FillReport FinishFill(const FillPlan& plan, std::string_view applied_json);

}  // namespace quillorn
