// "dir.txt": the shipped directory addresses, one encoded line each, read once
// at start-up into the directory table.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "directories/directory_table.h"

namespace quillorn {

struct DirectoryListLoad {
  bool opened = false;  // false: missing or unreadable, the table untouched
  size_t lines = 0;     // lines in the file
  size_t dropped = 0;   // lines beyond the table's capacity, not stored
};

// Decodes every line of the file with ListDepth, puts "http://" in front and
// stores the results from index 1; DirectoryCount becomes their number.
DirectoryListLoad LoadDirectoryList(const std::filesystem::path& path, DirectoryTable& table);

}  // namespace quillorn

namespace quillorn {

// Builds the bytes of "dir.txt" from plain addresses, each beginning with
// "http://" (which the file leaves out). Nothing, with `error` set, when an
// address lacks the prefix or would encode to a CR or LF byte.
std::optional<std::string> EncodeDirectoryList(const std::vector<std::string>& addresses,
                                               std::string* error);

}  // namespace quillorn
