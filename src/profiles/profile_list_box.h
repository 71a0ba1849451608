// The profile list dialog's list: the profile names, sorted with letter
// case ignored, one entry selected at most. The profile editor's OK changes
// it too.
#pragma once

#include <string>
#include <string_view>

#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>

#include "profiles/profile_list.h"

namespace quillorn {

class ProfileListBox : public Gtk::ScrolledWindow {
 public:
  ProfileListBox();

  int Count() const { return names_.Count(); }
  // The name of entry `index`, as its file is named.
  const std::string& Text(int index) const { return names_.Text(index); }
  // The selected entry, -1 when none is.
  int Selected() const;
  // Selects entry `index` and scrolls it into view; out of range, nothing.
  void Select(int index);
  // Puts `name` at its sorted place and returns its index; selects nothing.
  int Add(const std::string& name);
  // Removes entry `index`; the selection is gone if it was that entry.
  void Remove(int index);
  // The entry to select when the dialog opens (see SortedProfileNames).
  int Preselected(std::string_view title) const { return names_.Preselected(title); }

  Gtk::ListBox& list_box() { return list_; }
  // Hears letters typed while the list has the focus: the entry whose name
  // starts with them is selected and gets the focus, as a click does.
  Glib::RefPtr<Gtk::EventControllerKey> typing_keys() { return typing_keys_; }

 protected:
  void size_allocate_vfunc(int width, int height, int baseline) override;

 private:
  void ScrollToSelected();

  Gtk::ListBox list_;
  SortedProfileNames names_;
  Glib::RefPtr<Gtk::EventControllerKey> typing_keys_;
  bool scroll_pending_ = false;  // Select() waits for the layout to scroll
};

}  // namespace quillorn
