// `Form4`, "Information": the user types a new profile or changes one. Its
// "OK" writes the profile's file and brings the list dialog's `List1` up to
// date; "Cancel" and the close box write nothing.
#pragma once

#include <string>
#include <string_view>

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include "app/program_folder.h"
#include "app/program_state.h"
#include "profiles/profile_list_box.h"
#include "profiles/site_profile.h"

namespace quillorn {

class Form4 : public Gtk::Window {
 public:
  // `list` is the list dialog's `List1`, which "OK" changes; it must outlive
  // this dialog. Opens with the default texts.
  Form4(const ProgramFiles& files, ProgramState& state, ProfileListBox& list);

  Gtk::Button Command1{"OK"};
  Gtk::Button Command2{"Cancel"};
  Gtk::Label Label1{"Title"};
  Gtk::Entry Text1;
  Gtk::Label Label2{"URL"};
  Gtk::Entry Text2;
  Gtk::Label Label3{"Description"};
  Gtk::TextView Text3;
  Gtk::Label Label4{"Keywords"};
  Gtk::TextView Text4;
  Gtk::Label Label5{"Your Name"};
  Gtk::Entry Text5;
  Gtk::Label Label6{"Your Email"};
  Gtk::Entry Text6;
  Gtk::Label Label7{"Reciprocal Link URL"};
  Gtk::Entry Text7;

  // Box k (0 to 6, field order) set from a field value; the multi-line boxes
  // take its CR LF line breaks as their own.
  void SetBoxText(int k, std::string_view value);
  // The seven boxes as a profile; multi-line boxes give CR LF line breaks.
  SiteProfile Typed() const;

  // "OK": writes the profile and updates `List1` (adding, or replacing the
  // profile being edited), then closes. When a write fails it says why and
  // stays open with the input as typed.
  void Command1_Click();
  // "Cancel": closes; nothing is written.
  void Command2_Click();

 private:
  // Writes `profile`; on failure shows why over this dialog and gives false.
  bool Save(const SiteProfile& profile);

  const ProgramFiles files_;
  ProgramState& state_;
  ProfileListBox& list_;
  Gtk::Fixed layout_;
  Gtk::ScrolledWindow scroller3_;
  Gtk::ScrolledWindow scroller4_;
};

}  // namespace quillorn
