// `Form3`, "Add Links": the user types addresses, one per line; "OK" appends
// them to "addedlinks.txt".
#pragma once

#include <filesystem>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

namespace quillorn {

class Form3 : public Gtk::Window {
 public:
  explicit Form3(std::filesystem::path added_links_file);

  Gtk::Label Label1{"Add links in the field, 1 link/1 line. \"http://\" is needed."};
  Gtk::TextView Text1;
  Gtk::Button Command1{"OK"};
  Gtk::Button Command2{"Cancel"};

  // "OK": appends the text and closes; on failure says why and stays open
  // with the text as typed.
  void OnOk();

 private:
  std::filesystem::path file_;
  Gtk::Fixed layout_;
  Gtk::ScrolledWindow scroller_;
};

}  // namespace quillorn
