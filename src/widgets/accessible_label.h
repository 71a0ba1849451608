// Names a widget for screen readers (and for tests that find widgets the
// same way).
#pragma once

#include <string>

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

namespace quillorn {

inline void SetAccessibleLabel(Gtk::Widget& widget, const char* label) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                 label, -1);
}

// Describes a widget for screen readers: they read it after the name, and are
// told when it changes.
inline void SetAccessibleDescription(Gtk::Widget& widget, const std::string& description) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                 description.c_str(), -1);
}

}  // namespace quillorn
