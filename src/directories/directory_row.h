// One row of the directory list: the entry's label, cut at the row's end.
// The list makes rows only for the entries near its visible part and gives
// each row another entry as it scrolls.
#pragma once

#include <glibmm/ustring.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace quillorn {

class DirectoryRow : public Gtk::Box {
 public:
  DirectoryRow();

  // Shows entry `index`, whose label reads `text` (valid UTF-8).
  void Show(int index, const Glib::ustring& text);
  // The row shows no entry until it is given another.
  void Forget();

  // The entry shown, or -1.
  int index() const { return index_; }
  Gtk::Label& label() { return label_; }

 private:
  Gtk::Label label_;
  int index_ = -1;
};

}  // namespace quillorn
