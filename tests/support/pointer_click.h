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
bool ClickAt(GtkWidget* widget, double x, double y, std::string* error);

// Presses the keys `keys` (X key names, as "j a numbersign"), one after the
// other, on the window that has the keyboard focus. False, with `error` set,
// when that cannot be done.
bool PressKeys(const std::string& keys, std::string* error);

}  // namespace quillorn::testing
