// `Form2`, "URLs": the user picks the active profile, and adds, edits and
// deletes profiles.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/program_folder.h"
#include "app/program_state.h"
#include "profiles/profile_list_box.h"

namespace quillorn {

class Form2 : public Gtk::Window {
 public:
  // Runs the dialog's load step: the list is built from the profile folder.
  Form2(const ProgramFiles& files, ProgramState& state);

  ProfileListBox List1;
  Gtk::Label Label1{"Select An Item"};
  Gtk::Button Command1{"Add..."};
  Gtk::Button Command2{"Edit..."};
  Gtk::Button Command3{"Delete"};
  Gtk::Button Command4{"OK"};
  Gtk::Button Command5{"Cancel"};

  // Load: lists the profiles and selects the one holding the active title.
  void Form_Load();
  // "Add...": the editor, empty, adding a profile.
  void Command1_Click();
  // "Edit...": the editor, filled from the selected profile's file.
  void Command2_Click();
  // "Delete": the selected profile's file and entry, without asking.
  void Command3_Click();
  // "OK": the selected profile becomes the active profile; closes.
  void Command4_Click();
  // "Cancel": closes, changing nothing.
  void Command5_Click();

 private:
  const ProgramFiles files_;
  ProgramState& state_;
  Gtk::Fixed layout_;
};

}  // namespace quillorn
