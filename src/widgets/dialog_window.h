// A window that screen readers are told is a dialog. GTK 4.8 takes a
// widget's accessible role only while the widget is made (the property is
// construct-only), and a role given to the window's class instead reaches a
// screen reader that is already listening only after it has heard the window
// announced as a plain widget; so the window is made with the property set,
// and this object wraps it.
#pragma once

#include <gtkmm/window.h>

namespace quillorn {

class DialogWindow : public Gtk::Window {
 protected:
  DialogWindow();
};

}  // namespace quillorn
