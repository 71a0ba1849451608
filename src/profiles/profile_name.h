// Profile names and the files they stand for. A profile named N is the file
// N + ".txt" directly inside the profile folder; the empty name is the file
// ".txt". A name is used exactly as given, never as a pattern.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillorn {

// Why `name` cannot be a profile name, in words for the user; nothing when it
// can. A name must stay inside the profile folder: it may not hold "/", "\"
// or a NUL byte, and may not be "." or "..". (A name too long for the file
// system passes here; the file operations then fail on it.)
std::optional<std::string> ProfileNameProblem(std::string_view name);

// The file of the profile `name`, which must have passed ProfileNameProblem.
// The listing takes the extension in any letter case ("A.TXT" is the profile
// "A"), so the file is the first regular file of N + ".txt", N + ".txT", ...,
// N + ".TXT" that exists, and N + ".txt" when none does.
std::filesystem::path ProfileFilePath(const std::filesystem::path& folder, std::string_view name);

// Whether `file_name` ends in ".txt" in any letter case.
bool HasProfileExtension(std::string_view file_name);

}  // namespace quillorn
