/*
 * Appends from index 1, as count_ is raised before the store.
 */
#include "directories/directory_table.h"

#include <utility>

namespace quillorn {

bool DirectoryTable::Append(std::string address) {
  if (Full()) return false;
  urls_[++count_] = std::move(address);
  return true;
}

}  // namespace quillorn
