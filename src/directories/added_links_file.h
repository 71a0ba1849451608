// "addedlinks.txt": the user's own directory addresses, one per line. "Add
// Links" appends to it, and removing an added entry of the list takes its line
// out; start-up and "Add Links" read it into the list and the directory table.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

// The line of the file that list entry `index` was read from, counted from 0;
// none for a built-in label. The entries behind the built-in labels are the
// file's lines in order, each line an entry of its own: blank ones, repeated
// ones and those the table had no room for too.
std::optional<size_t> AddedLinkLine(int index);

// The file's bytes without the last of the lines `listed`, when the file
// begins with exactly those lines (as LineReader reads them): the line goes
// with its line end, and every other byte stays as it is. None when the file's
// lines differ from them, so that the line the entry was read from can no
// longer be told.
std::optional<std::string> WithoutListedLine(std::string_view bytes,
                                             const std::vector<std::string>& listed);

// What taking a line out of the file did.
struct RemoveLinkResult {
  enum class Failure { kNone, kUnreadable, kChanged, kUnwritable };
  Failure failure = Failure::kNone;
  // Why reading or writing failed, in the system's words.
  std::string error;

  explicit operator bool() const { return failure == Failure::kNone; }
};

// Takes the last of the lines `listed` (the list's added entries, from the
// first up to the one removed) out of the file as it is now, by
// WithoutListedLine. The file is replaced whole and at once, through a
// symbolic link to it, keeping its permissions; on any failure it stays as
// it was.
RemoveLinkResult RemoveListedLine(const std::filesystem::path& file,
                                  const std::vector<std::string>& listed);

}  // namespace quillorn
