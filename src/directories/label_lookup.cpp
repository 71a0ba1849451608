/*
 * Scans upward from index 1, so of two addresses holding the label the lower index wins.
 */
#include "directories/label_lookup.h"

namespace quillorn {

std::string FindDirectoryAddress(const DirectoryTable& table, std::string_view label) {
  const int32_t n = table.DirectoryCount();
  for (int32_t i = 1; i <= n; ++i) {
    const std::string& entry = table.DirectoryUrls(i);
    if (!entry.empty() && entry.find(label) != std::string::npos) return entry;
  }
  return {};
}

}  // namespace quillorn
