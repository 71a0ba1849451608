// "addedlinks.txt": the user's own directory addresses, one per line. The
// program only ever appends to it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillorn {

// Appends what the user typed in "Add Links" (lines separated by LF or CR
// LF), with CR LF between lines and one CR LF after the whole text, creating
// the file when missing. Nothing is tested or changed on the way. All or
// nothing: on failure the file is as it was and `error` says why.
bool AppendTypedLinks(const std::filesystem::path& file, std::string_view typed,
                      std::string* error);

}  // namespace quillorn
