// Real pointer clicks and key presses for tests on X11: the X server is asked
// (through xdotool) to move the pointer and press its button, or to press
// keys, so the application sees a user's own gesture, not a synthetic event.
#pragma once

#include <string>

typedef struct _GtkWidget GtkWidget;

namespace quillorn::testing {

// Whether the display is an X server, where ClickAt works.
bool DisplayIsX11();

// Clicks the point (`x`, `y`) of `widget` (in its own coordinates), which must
// be shown in a window. False, with `error` set, when that cannot be done.
// `button` 1 is the left button; 8 and 9 are the back and forward buttons.
bool ClickAt(GtkWidget* widget, double x, double y, std::string* error, int button = 1);

// Types `keys` (xdotool's names, e.g. "alt+Left ctrl+r Escape") into the
// window of `widget`, made the X server's focused window first, as a user's
// own key presses. False, with `error` set, when that cannot be done.
bool PressKeys(GtkWidget* widget, const std::string& keys, std::string* error);

}  // namespace quillorn::testing
