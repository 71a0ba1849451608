// The dates that lead each line of the program's record files
// ("submitted.txt", "checked.txt"): YYYY-MM-DD, in the local time zone.
#pragma once

#include <string>
#include <string_view>

namespace quillorn {

// Today's date in the local time zone, as YYYY-MM-DD.
std::string LocalDate();

// Whether `text` has the form YYYY-MM-DD (ASCII digits; the values are not
// checked further).
bool IsRecordDate(std::string_view text);

}  // namespace quillorn
