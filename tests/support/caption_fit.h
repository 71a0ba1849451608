// Whether every caption of a fixed-size dialog shows whole in the room its
// design gives it, measured the way GTK lays the dialog out.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/window.h>

namespace quillorn::testing {

// What keeps a caption of the shown `dialog` from showing whole, one line per
// fault; empty when all fit. It walks the dialog's whole content, so widgets
// added later are checked too, and looks at every label and button outside
// lists (a list's entries are the user's data, which may be longer than any
// design):
// - a label that does not wrap, and every button, must be given at least the
//   width and height GTK measures as natural for it, and must not be
//   ellipsized;
// - a wrapping label must be given its widest word, and the height its
//   wrapped lines need at the width it was given;
// - each caption must lie inside the dialog's content and overlap none of its
//   siblings;
// - the content must keep the size it was designed with (its size request):
//   a caption that does not fit must not push the dialog larger.
std::vector<std::string> CaptionsThatDoNotFit(Gtk::Window& dialog);

}  // namespace quillorn::testing
