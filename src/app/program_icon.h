// The program's icon, which the build puts in the program folder's own icon
// theme folder ("icons/hicolor/...").
#pragma once

#include <filesystem>

namespace quillorn {

// Lets the display's icon theme find the icon "quillorn" in `program_folder`.
void InstallProgramIcon(const std::filesystem::path& program_folder);

}  // namespace quillorn
