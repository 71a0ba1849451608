// The program's look: fonts and compact buttons, as CSS for the whole display.
#pragma once

namespace quillorn {

// Adds the program's style sheet to the default display. Safe to call again.
void InstallStyles();

}  // namespace quillorn
