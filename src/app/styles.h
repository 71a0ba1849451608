// The program's look: fonts and compact buttons, as CSS for the whole display.
#pragma once

#include <string>

namespace quillorn {

// Adds the program's style sheet to the default display. Safe to call again.
void InstallStyles();

// Lets the display's icon theme find the program's icon in `program_folder`.
void InstallIcons(const std::string& program_folder);

}  // namespace quillorn
