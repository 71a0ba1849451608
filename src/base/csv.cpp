/*
 * Builds one CSV record as a string, quoting fields so commas need no special care.
 */
#include "base/csv.h"

namespace quillorn {

std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += ',';
    record += '"';
    for (const char c : fields[i]) {
      // Doubled, or it would close the field early.
      if (c == '"') record += '"';
      record += c;
    }
    record += '"';
  }
  record += "\r\n";
  return record;
}

}  // namespace quillorn
