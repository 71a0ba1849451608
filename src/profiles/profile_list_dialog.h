// "URLs": the user picks the active profile, and adds, edits and deletes
// profiles.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <glib/gi18n.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "profiles/profile_format.h"
#include "profiles/profile_list_box.h"
#include "profiles/profile_state.h"
#include "widgets/dialog_window.h"
#include "widgets/scaled_layout.h"

namespace quillorn {

class ProfileListDialog : public DialogWindow {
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
  // "Edit...": the editor, filled from the selected profile's file and its
  // password, once the keyring has given it (a password its file still held
  // is moved to the keyring first).
  void OnEdit();
  // "Delete": the selected profile's password, then its file and entry,
  // without asking. When the keyring refuses, nothing changes; when the file
  // stays, so does the password.
  void OnDelete();
  // "OK": the selected profile becomes the active profile, with its form
  // choices and, once the keyring gives it, its password; closes. When its
  // file gives no values (gone, unreadable, empty), it says so, changes
  // nothing and stays open.
  void OnOk();
  // Whether "Edit..." or "Delete" is waiting for the keyring: the dialog
  // takes no input and cannot be closed meanwhile.
  bool Busy() const { return busy_; }
  // "Cancel": closes, changing nothing.
  void OnCancel();

 private:
  // Lists the profiles and selects the one holding the active title.
  void LoadProfiles();
  // The editor over this dialog, filled from `raw` and the password
  // (ProfileEditorDialog::SetPasswordState).
  void OpenEditor(const RawProfileValues& raw, const std::optional<std::string>& password,
                  bool password_known, bool password_kept, bool password_in_file);
  void SetBusy(bool busy);
  // Deletes the file of `name` once its password `removed` is out of the
  // keyring; puts the password back when the file stays.
  void DeleteFile(int selected, const std::string& name, std::optional<std::string> removed);

  const std::filesystem::path folder_;
  ProfileState& state_;
  bool busy_ = false;
  // Gone with the dialog: a keyring answer that comes later finds it expired.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  ProfileListBox profile_list_;
  Gtk::Label prompt_label_{_("Select An Item")};
  Gtk::Button add_button_{_("Add...")};
  Gtk::Button edit_button_{_("Edit...")};
  Gtk::Button delete_button_{_("Delete")};
  Gtk::Button ok_button_{_("OK")};
  // TRANSLATORS: a button with little room.
  Gtk::Button cancel_button_{C_("narrow button", "Cancel")};
  ScaledLayout layout_{320, 288};
};

}  // namespace quillorn
