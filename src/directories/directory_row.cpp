#include "directories/directory_row.h"

#include <gtk/gtk.h>

namespace quillorn {

DirectoryRow::DirectoryRow() {
  label_.set_xalign(0.0f);
  label_.set_hexpand(true);
  label_.set_ellipsize(Pango::EllipsizeMode::END);
  append(label_);
}

void DirectoryRow::Show(int index, const Glib::ustring& text) {
  index_ = index;
  label_.set_text(text);
  // Screen readers name the list's entry (the row's parent) by its label.
  if (Gtk::Widget* entry = get_parent()) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   text.c_str(), -1);
  }
}

void DirectoryRow::Forget() {
  index_ = -1;
  label_.set_text({});
}

}  // namespace quillorn
