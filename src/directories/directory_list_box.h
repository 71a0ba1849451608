// The main window's list of directories: the labels, in the order added.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtkmm/listbox.h>
#include <gtkmm/scrolledwindow.h>

#include "directories/directory_list_view.h"

namespace quillorn {

class DirectoryListBox : public Gtk::ScrolledWindow, public DirectoryListView {
 public:
  DirectoryListBox();

  // Runs on every selection event: a click (also on the entry already
  // current), the keyboard, or MakeCurrent.
  void set_on_selected(std::function<void(int)> handler) { on_selected_ = std::move(handler); }

  int Count() const override { return static_cast<int>(labels_.size()); }
  std::string Text(int index) const override { return labels_.at(index); }
  int Current() const override;
  void Append(const std::string& label) override;
  void Clear() override;
  void MakeCurrent(int index) override;

  Gtk::ListBox& list_box() { return list_; }

 private:
  void OnRowSelected(Gtk::ListBoxRow* row);
  void OnRowActivated(Gtk::ListBoxRow* row);

  Gtk::ListBox list_;
  std::vector<std::string> labels_;  // the bytes of each entry, as read
  std::function<void(int)> on_selected_;
  bool clearing_ = false;
  bool pressed_on_current_ = false;
};

}  // namespace quillorn
