// Writing CSV as RFC 4180 has it, for spreadsheets: every field quoted, a
// quote doubled, fields separated by commas, each record ended by CR LF;
// the bytes of a field (UTF-8, line breaks and TABs included) kept as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillorn {

// One record, its CR LF included.
std::string CsvRecord(const std::vector<std::string>& fields);

}  // namespace quillorn
