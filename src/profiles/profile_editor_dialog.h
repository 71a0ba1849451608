// "Information": the user types a new profile or changes one: its seven
// fields, then its form choices (the category and affiliate texts and the
// password). Its "OK" writes the profile's file and brings the list dialog's
// list up to date; "Cancel" and the close box write nothing.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glib/gi18n.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/passwordentry.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include "profiles/field_origins.h"
#include "profiles/form_choices.h"
#include "profiles/password_store.h"
#include "profiles/profile_format.h"
#include "profiles/profile_list_box.h"
#include "profiles/profile_state.h"
#include "profiles/site_profile.h"
#include "widgets/dialog_window.h"
#include "widgets/scaled_layout.h"

namespace quillorn {

class ProfileEditorDialog : public DialogWindow {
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
  Gtk::Entry& category_entry() { return category_entry_; }
  Gtk::Entry& affiliate_entry() { return affiliate_entry_; }
  // Hides its characters; its icon shows them while the user wants to see.
  Gtk::PasswordEntry& password_entry() { return password_entry_; }

  // The boxes in file order: the seven fields (0 to 6), then the form
  // choices CategoryOption, AffOption and Password (7 to 9), which are
  // values 1 to 10 of the profile's file.
  static constexpr int kBoxCount = SiteProfile::kFieldCount + FormChoices::kCount;
  static constexpr int kPasswordBox = kBoxCount - 1;

  // Box k (0 to kBoxCount - 1) set from a value; the multi-line boxes take
  // its CR LF line breaks as their own.
  void SetBoxText(int k, std::string_view value);
  // The first seven boxes as a profile, and the last three as its choices:
  // what the user typed, with CR LF line breaks, and the bytes a box was
  // given wherever the user left it alone.
  SiteProfile Typed() const;
  FormChoices TypedChoices() const;

  // For "Edit...": whether the password box holds the profile's password
  // (the keyring's, one held for this run, or the one its file held), whether
  // the keyring keeps exactly that one, and whether the profile's file (an
  // earlier version's) still holds it. While the password is not known (the
  // keyring could not be asked), OK leaves the keyring alone unless the user
  // types one. A new profile's empty box is its password.
  void SetPasswordState(bool known, bool kept, bool in_file = false);

  // "OK": writes the profile's file without the password, then keeps the
  // password in the keyring, then updates the list (adding, or replacing the
  // profile being edited), then closes. A title that cannot name a file, or a
  // brace in any box but the password's, is refused before anything changes.
  // When the write fails, nothing else changes; when the keyring refuses, the
  // file is put back as it was; either way it says why and stays open with
  // the input as typed. When no keyring answers, it saves the rest and says
  // that the password is held for this run only; a password that only the
  // profile's file held stays in the file until a keyring keeps it. A renamed
  // profile's password moves with it: while the keyring does not give it, the
  // rename is refused (unless the user types the password).
  void OnOk();
  // Whether OK is waiting for the keyring (an unlock prompt may be open):
  // the dialog takes no input and cannot be closed meanwhile.
  bool Busy() const { return busy_; }
  // "Cancel": closes; nothing is written.
  void OnCancel();

 private:
  // Box k's text as a value: CR LF line breaks in the multi-line boxes.
  std::string BoxText(int k) const;
  // Box k if it holds one line, else null.
  const Gtk::Editable* SingleLineBox(int k) const;
  Gtk::Editable* SingleLineBox(int k);
  // Whether the user changed any box since it was filled.
  bool AnyBoxChanged() const;
  // Why the file cannot carry what was typed: the boxes, by their captions,
  // whose text holds a brace; nothing when none does.
  std::optional<std::string> BraceProblem(const SiteProfile& profile,
                                          const FormChoices& choices) const;
  // Shows why `profile` could not be saved, over this dialog.
  void ShowSaveError(const SiteProfile& profile, const std::string& reason);

  // What one OK saves, settled before anything changes.
  struct Save {
    SiteProfile profile;
    FormChoices choices;
    bool replacing = false;   // an edit of the selected entry
    std::string edited_name;  // that entry's name, when replacing
    bool writes = true;       // false only for an edit that changed nothing
    std::string name;         // the profile whose file and password are saved
    bool keep = false;        // whether the keyring is told the password
    // Whether the written file keeps the password, which only it held.
    FilePassword file_password = FilePassword::kLeftOut;
    // The bytes the file of `name` had before it was written; nothing when
    // there was no file.
    std::optional<std::string> before;
  };
  // For a rename whose password is not known: asks the keyring again, and OK
  // goes on once it gives the password; refuses the rename otherwise.
  void AskForThePassword(const SiteProfile& profile, const std::string& edited_name);
  // Writes the file, then tells the keyring, then finishes.
  void WriteThenKeep(Save save);
  // Once the file is written and the keyring has answered `kept` (nothing
  // when it was not asked): removes a renamed profile's old file and
  // password, updates the list, closes and says what the user must know.
  void Finish(const Save& save, const std::optional<KeyringResult>& kept);
  void SetBusy(bool busy);

  const std::filesystem::path folder_;
  ProfileState& state_;
  ProfileListBox& list_;
  FieldOrigins origins_;
  bool password_known_ = true;
  bool password_kept_ = false;
  bool password_in_file_ = false;
  bool busy_ = false;
  // Gone with the dialog: a keyring answer that comes later finds it expired.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  Gtk::Button ok_button_{_("OK")};
  Gtk::Button cancel_button_{_("Cancel")};
  Gtk::Label title_label_{_("Title")};
  Gtk::Entry title_entry_;
  Gtk::Label url_label_{_("URL")};
  Gtk::Entry url_entry_;
  Gtk::Label description_label_{_("Description")};
  Gtk::TextView description_view_;
  Gtk::ScrolledWindow description_scroller_;
  Gtk::Label keywords_label_{_("Keywords")};
  Gtk::TextView keywords_view_;
  Gtk::ScrolledWindow keywords_scroller_;
  Gtk::Label owner_name_label_{_("Your Name")};
  Gtk::Entry owner_name_entry_;
  Gtk::Label owner_email_label_{_("Your Email")};
  Gtk::Entry owner_email_entry_;
  Gtk::Label reciprocal_url_label_{_("Reciprocal Link URL")};
  Gtk::Entry reciprocal_url_entry_;
  Gtk::Label category_label_{_("Category")};
  Gtk::Entry category_entry_;
  Gtk::Label affiliate_label_{_("Affiliate")};
  Gtk::Entry affiliate_entry_;
  Gtk::Label password_label_{_("Password")};
  Gtk::PasswordEntry password_entry_;
  ScaledLayout layout_{368, 474};
};

}  // namespace quillorn
