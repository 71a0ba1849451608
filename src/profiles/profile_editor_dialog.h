// "Information": the user types a new profile or changes one. Its "OK" writes
// the profile's file and brings the list dialog's list up to date; "Cancel"
// and the close box write nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include "profiles/field_origins.h"
#include "profiles/profile_list_box.h"
#include "profiles/profile_state.h"
#include "profiles/site_profile.h"

namespace quillorn {

class ProfileEditorDialog : public Gtk::Window {
 public:
  // `list` is the list dialog's list, which "OK" changes; it must outlive
  // this dialog. Opens with the default texts.
  ProfileEditorDialog(std::filesystem::path profile_folder, ProfileState& state,
                      ProfileListBox& list);

  Gtk::Button& ok_button() { return ok_button_; }
  Gtk::Button& cancel_button() { return cancel_button_; }
  Gtk::Entry& title_entry() { return title_entry_; }
  Gtk::Entry& url_entry() { return url_entry_; }
  Gtk::TextView& description_view() { return description_view_; }
  Gtk::TextView& keywords_view() { return keywords_view_; }
  Gtk::Entry& owner_name_entry() { return owner_name_entry_; }
  Gtk::Entry& owner_email_entry() { return owner_email_entry_; }
  Gtk::Entry& reciprocal_url_entry() { return reciprocal_url_entry_; }

  // Box k (0 to 6, field order) set from a field value; the multi-line boxes
  // take its CR LF line breaks as their own.
  void SetBoxText(int k, std::string_view value);
  // The seven boxes as a profile: what the user typed, with CR LF line
  // breaks, and the bytes a box was given wherever the user left it alone.
  SiteProfile Typed() const;

  // "OK": writes the profile and updates the list (adding, or replacing the
  // profile being edited), then closes. When a write fails it says why and
  // stays open with the input as typed.
  void OnOk();
  // "Cancel": closes; nothing is written.
  void OnCancel();

 private:
  // Box k's text as a field value: CR LF line breaks in the multi-line boxes.
  std::string BoxText(int k) const;
  // Whether the user changed any box since it was filled.
  bool AnyBoxChanged() const;
  // Shows why `profile` could not be saved, over this dialog.
  void ShowSaveError(const SiteProfile& profile, const std::string& reason);

  const std::filesystem::path folder_;
  ProfileState& state_;
  ProfileListBox& list_;
  FieldOrigins origins_;

  Gtk::Button ok_button_{"OK"};
  Gtk::Button cancel_button_{"Cancel"};
  Gtk::Label title_label_{"Title"};
  Gtk::Entry title_entry_;
  Gtk::Label url_label_{"URL"};
  Gtk::Entry url_entry_;
  Gtk::Label description_label_{"Description"};
  Gtk::TextView description_view_;
  Gtk::ScrolledWindow description_scroller_;
  Gtk::Label keywords_label_{"Keywords"};
  Gtk::TextView keywords_view_;
  Gtk::ScrolledWindow keywords_scroller_;
  Gtk::Label owner_name_label_{"Your Name"};
  Gtk::Entry owner_name_entry_;
  Gtk::Label owner_email_label_{"Your Email"};
  Gtk::Entry owner_email_entry_;
  Gtk::Label reciprocal_url_label_{"Reciprocal Link URL"};
  Gtk::Entry reciprocal_url_entry_;
  Gtk::Fixed layout_;
};

}  // namespace quillorn
