// The label lookup: a list label names the first table address containing it.
#pragma once

#include <string>
#include <string_view>

#include "directories/directory_table.h"

namespace quillorn {

// The lowest-indexed entry of 1..DirectoryCount that contains `label`
// (exact, case-sensitive bytes), or the empty address when none does. An
// empty entry contains nothing, not even an empty label.
std::string FindDirectoryAddress(const DirectoryTable& table, std::string_view label);

}  // namespace quillorn
