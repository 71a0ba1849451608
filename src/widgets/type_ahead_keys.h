// The keys of finding a list's entry by typing the start of its label (see
// base/type_ahead.h): printable characters typed without Ctrl, Alt or the
// logo key, while the list or one of its rows has the focus.
#pragma once

#include <functional>
#include <string>

#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/widget.h>

namespace quillorn {

struct TypeAheadList {
  std::function<int()> count;
  std::function<int()> current;  // -1 when no entry is
  std::function<std::string(int index)> label;
  // Moves to entry `index`, as a click on it does; runs only for an entry
  // other than the current one.
  std::function<void(int index)> move;
};

// Adds to `list` the controller that hears the typing; returns it.
Glib::RefPtr<Gtk::EventControllerKey> AddTypeAhead(Gtk::Widget& list, TypeAheadList entries);

}  // namespace quillorn
