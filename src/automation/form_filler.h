// The form filler: writes the active profile into the fields of a loaded page
// that its rules match (see fill_rules.h). It never submits, clicks or
// navigates.
#pragma once

#include <string_view>

#include "automation/fill_report.h"
#include "automation/fill_values.h"
#include "automation/page_model.h"

namespace quillorn {

// Walks every document of `page` in order and every element of each, in
// document order, and applies the rules to fields and lists. The password
// rule writes only in documents whose origin is on the site of
// values.PasswordSite; in every other document a field whose name contains
// "PASS" is left as the page has it, whatever other rule holds for it. In a
// single-choice list only the last option that a list rule selects is
// selected (the one the list would keep). The first page
// operation that fails ends the walk at once: what was written stays, later
// elements are not visited, and the report says where and why.
FillReport FillFormFields(PageModel& page, const FillValues& values);

// Whether a document of origin `origin` may be given the password.
bool PasswordMayGoTo(std::string_view origin, const FillValues& values);

}  // namespace quillorn
