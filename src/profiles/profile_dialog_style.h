// The look of the profile dialogs' text boxes and list, which the program's
// common style sheet leaves at the desktop's sizes: the dialog font, and
// boxes as low as their designed heights.
#pragma once

namespace quillorn {

// Adds the profile dialogs' style sheet to the default display, once.
void InstallProfileDialogStyle();

}  // namespace quillorn
