// "addedlinks.txt": the user's own directory addresses, one per line. The
// program only ever appends to it; start-up and "Add Links" read it into the
// list and the directory table.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "base/text_file.h"
#include "directories/directory_list_view.h"
#include "directories/directory_table.h"

namespace quillorn {

// Appends every line of the file to the directory table and, in one batch,
// to the list. A line that finds the table full still gets its list entry. A
// missing or unreadable file appends nothing. Problems are written to
// `diagnostics`, one line each.
void AppendAddedLinks(const std::filesystem::path& file, DirectoryTable& table,
                      DirectoryListView& list, std::ostream& diagnostics);

// Appends what the user typed in "Add Links" (lines separated by LF or CR
// LF), with CR LF between lines and one CR LF after the whole text, creating
// the file when missing. Nothing is tested or changed on the way. All or
// nothing (see AppendToFile).
AppendResult AppendTypedLinks(const std::filesystem::path& file, std::string_view typed);

}  // namespace quillorn
