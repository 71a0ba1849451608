#include "widgets/dialog_window.h"

#include <gtk/gtk.h>

namespace quillorn {

// A plain GtkWindow, not gtkmm's derived type: the dialogs override none of
// the window's virtual functions, which only that type would route to C++.
DialogWindow::DialogWindow()
    : Gtk::Window(GTK_WINDOW(
          g_object_new(GTK_TYPE_WINDOW, "accessible-role", GTK_ACCESSIBLE_ROLE_DIALOG, nullptr))) {}

}  // namespace quillorn
