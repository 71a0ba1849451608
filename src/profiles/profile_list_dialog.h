// "URLs": the user picks the active profile, and adds, edits and deletes
// profiles.
#pragma once

#include <filesystem>

#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "profiles/profile_list_box.h"
#include "profiles/profile_state.h"

namespace quillorn {

class ProfileListDialog : public Gtk::Window {
 public:
  // Lists the profiles of `profile_folder` and selects the active one.
  ProfileListDialog(std::filesystem::path profile_folder, ProfileState& state);

  ProfileListBox& profile_list() { return profile_list_; }
  Gtk::Label& prompt_label() { return prompt_label_; }
  Gtk::Button& add_button() { return add_button_; }
  Gtk::Button& edit_button() { return edit_button_; }
  Gtk::Button& delete_button() { return delete_button_; }
  Gtk::Button& ok_button() { return ok_button_; }
  Gtk::Button& cancel_button() { return cancel_button_; }

  // "Add...": the editor, empty, adding a profile.
  void OnAdd();
  // "Edit...": the editor, filled from the selected profile's file.
  void OnEdit();
  // "Delete": the selected profile's file and entry, without asking.
  void OnDelete();
  // "OK": the selected profile becomes the active profile, with its form
  // choices; closes.
  void OnOk();
  // "Cancel": closes, changing nothing.
  void OnCancel();

 private:
  // Lists the profiles and selects the one holding the active title.
  void LoadProfiles();

  const std::filesystem::path folder_;
  ProfileState& state_;

  ProfileListBox profile_list_;
  Gtk::Label prompt_label_{"Select An Item"};
  Gtk::Button add_button_{"Add..."};
  Gtk::Button edit_button_{"Edit..."};
  Gtk::Button delete_button_{"Delete"};
  Gtk::Button ok_button_{"OK"};
  Gtk::Button cancel_button_{"Cancel"};
  Gtk::Fixed layout_;
};

}  // namespace quillorn
