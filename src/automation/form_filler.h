// The form filler: writes the active profile into the fields of a loaded page
// that its rules match (see fill_rules.h). It never submits, clicks or
// navigates.
#pragma once

#include "automation/fill_report.h"
#include "automation/fill_values.h"
#include "automation/page_model.h"

namespace quillorn {

// Walks every document of `page` in order and every element of each, in
// document order, and applies the rules to fields and lists. The first page
// operation that fails ends the walk at once: what was written stays, later
// elements are not visited, and the report says where and why.
FillReport FillFormFields(PageModel& page, const FillValues& values);

}  // namespace quillorn
