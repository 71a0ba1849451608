/*
 * Runs the dialog in which profiles are picked, added, edited and deleted. Editing and deleting
 * wait for the keyring: each copies the selected name, marks the dialog busy, makes the call and
 * finishes in a callback, which first checks that the dialog still exists and then ends the busy
 * state. Adding and editing end in a modal editor that is given the same list and shared state. OK
 * closes only when the profile could be chosen or nothing is selected.
 */
#include "profiles/profile_list_dialog.h"

#include <memory>
#include <string>

#include <glib/gi18n.h>

#include "base/display_text.h"
#include "profiles/password_migration.h"
#include "profiles/profile_choice.h"
#include "profiles/profile_editor_dialog.h"
#include "profiles/profile_file.h"
#include "profiles/profile_mode.h"
#include "profiles/profile_store.h"
#include "profiles/profile_unwrap.h"
#include "widgets/modal.h"
#include "widgets/styles.h"

namespace quillorn {

ProfileListDialog::ProfileListDialog(std::filesystem::path profile_folder, ProfileState& state)
    : folder_(std::move(profile_folder)), state_(state) {
  InstallStyles();
  set_title(_("URLs"));
  set_name("profile-list-dialog");
  set_resizable(false);
  add_css_class("dialog-font");
  add_css_class("profile-dialog");
  prompt_label_.set_xalign(0);
  struct Place {
    Gtk::Button* button;
    int left, width;
  };
  // Left edge and width in the units of the 320 by 288 layout; the buttons share top 252 and
  // height 21. Delete, for example, spans 136 to 185, 11 short of OK at 196.
  const Place buttons[] = {{&add_button_, 12, 49},
                           {&edit_button_, 72, 53},
                           {&delete_button_, 136, 49},
                           {&ok_button_, 196, 53},
                           {&cancel_button_, 260, 49}};

  // Children in tab order: the list, its label, then the buttons.
  layout_.Put(profile_list_, {12, 28, 293, 212});
  layout_.Put(prompt_label_, {12, 8, 157, 13});
  for (const Place& p : buttons) {
    p.button->add_css_class("compact");
    layout_.Put(*p.button, {p.left, 252, p.width, 21});
  }
  set_child(layout_);

  add_button_.signal_clicked().connect(sigc::mem_fun(*this, &ProfileListDialog::OnAdd));
  edit_button_.signal_clicked().connect(sigc::mem_fun(*this, &ProfileListDialog::OnEdit));
  delete_button_.signal_clicked().connect(sigc::mem_fun(*this, &ProfileListDialog::OnDelete));
  ok_button_.signal_clicked().connect(sigc::mem_fun(*this, &ProfileListDialog::OnOk));
  cancel_button_.signal_clicked().connect(sigc::mem_fun(*this, &ProfileListDialog::OnCancel));

  // While the keyring is asked, the dialog waits for its answer.
  signal_close_request().connect([this] { return busy_; }, false);

  LoadProfiles();
  // Comes after LoadProfiles(), which makes the selection. Without profiles there is no selected
  // row, so the list itself takes the focus.
  Gtk::ListBoxRow* selected = profile_list_.list_box().get_selected_row();
  if (selected != nullptr) {
    selected->grab_focus();
  } else {
    profile_list_.list_box().grab_focus();
  }
}

void ProfileListDialog::LoadProfiles() {
  for (const std::string& name : ListProfileNames(folder_)) profile_list_.Add(name);
  // Selecting waits until all names are in, as each Add() can shift the indices. With no names the
  // index is -1, for which Select() finds no row.
  profile_list_.Select(profile_list_.Preselected(state_.ActiveProfile.Title));
}

void ProfileListDialog::OnAdd() {
  state_.ProfileMode = profile_mode::kAdd;
  ShowModal(std::make_unique<ProfileEditorDialog>(folder_, state_, profile_list_), *this);
}

void ProfileListDialog::SetBusy(bool busy) {
  busy_ = busy;
  // Turns off the list and buttons together; the flag also stops OnEdit(), OnDelete(), OnOk() and
  // the close request.
  layout_.set_sensitive(!busy);
}

void ProfileListDialog::OnEdit() {
  state_.ProfileMode = profile_mode::kEdit;
  if (busy_) return;
  const int selected = profile_list_.Selected();
  if (selected < 0) return;  // the list is empty (or nothing is selected)
  const std::string name = profile_list_.Text(selected);
  const RawProfileValues raw = ReadProfileFile(folder_, name);
  // The callbacks hold a plain `this`, so they test this pointer before touching any member.
  std::weak_ptr<bool> alive = alive_;
  // Must come before the keyring call: a password held for this run is answered before Find()
  // returns, and setting busy afterwards would leave the dialog locked.
  SetBusy(true);
  if (const std::optional<std::string> in_file = PasswordInFile(raw)) {
    // The editor opens once the password is out of the file, so that it
    // never writes the file while the password is only there.
    MovePasswordToKeyring(folder_, name, raw, *state_.Passwords,
                          [this, alive, raw, in_file](const PasswordMove& move) {
                            if (alive.expired()) return;
                            SetBusy(false);
                            // Only a rewrite that was made and succeeded counts. If the keyring
                            // took the password but the rewrite failed, the editor is told that
                            // the password is known, not kept, and still in the file.
                            const bool moved = move.rewritten && move.rewritten->ok;
                            OpenEditor(raw, in_file, true, move.keyring.Done() && moved, !moved);
                          });
    return;
  }
  state_.Passwords->Find(
      name, [this, alive, raw](const KeyringResult& found, std::optional<std::string> password) {
        if (alive.expired()) return;
        SetBusy(false);
        // A lookup that is done without a password is known too: the profile has none. A password
        // held for this run is known but not kept; a refusal leaves it unknown.
        const bool known = found.Done() || password.has_value();
        OpenEditor(raw, password, known, found.Done(), false);
      });
}

void ProfileListDialog::OpenEditor(const RawProfileValues& raw,
                                   const std::optional<std::string>& password, bool password_known,
                                   bool password_kept, bool password_in_file) {
  auto editor = std::make_unique<ProfileEditorDialog>(folder_, state_, profile_list_);
  // A missing or too short value leaves the box at its default.
  for (int k = 0; k < ProfileEditorDialog::kPasswordBox; ++k) {
    std::string value;
    if (UnwrapRawValue(raw.values[k], value)) editor->SetBoxText(k, value);
  }
  if (password) editor->SetBoxText(ProfileEditorDialog::kPasswordBox, *password);
  editor->SetPasswordState(password_known, password_kept, password_in_file);
  ShowModal(std::move(editor), *this);
}

void ProfileListDialog::OnDelete() {
  if (busy_) return;
  const int selected = profile_list_.Selected();
  if (selected < 0) return;  // the list is empty (or nothing is selected)
  // A copy, since Text() returns a reference into the list and the name must last until the
  // callback.
  const std::string name = profile_list_.Text(selected);
  std::weak_ptr<bool> alive = alive_;
  SetBusy(true);
  // The password goes first, so that a refusal can stop the deletion while the file is still
  // there. The index stays valid through the wait, as the busy dialog takes no input.
  state_.Passwords->Forget(name, [this, alive, selected, name](const KeyringResult& forgot,
                                                               std::optional<std::string> removed) {
    if (alive.expired()) return;
    SetBusy(false);
    // Only a refusal stops here; when no keyring answers, the file is still deleted.
    if (forgot.answer == KeyringAnswer::kRefused) {
      return ShowError(
          *this,
          Glib::ustring::compose(_("The profile \"%1\" could not be deleted."), DisplayText(name)),
          Glib::ustring::compose(
              _("Its password could not be removed from the keyring: %1 Nothing was deleted."),
              DisplayText(forgot.reason)));
    }
    DeleteFile(selected, name, std::move(removed));
  });
}

void ProfileListDialog::DeleteFile(int selected, const std::string& name,
                                   std::optional<std::string> removed) {
  const ProfileFileResult deleted = DeleteProfileFile(folder_, name);
  // A file that is already gone still loses its entry; one that is still
  // there keeps it and its password, and the user is told why.
  if (!deleted && !deleted.already_gone) {
    if (removed) state_.Passwords->Keep(name, *removed, [](const KeyringResult&) {});
    ShowError(
        *this,
        Glib::ustring::compose(_("The profile \"%1\" could not be deleted."), DisplayText(name)),
        DisplayText(deleted.reason));
    return;
  }
  profile_list_.Remove(selected);
  // Removing index 4 of 5 leaves 4 and selects 3; removing the only entry gives -1, and nothing is
  // selected.
  profile_list_.Select(SelectionAfterRemoval(selected, profile_list_.Count()));
}

void ProfileListDialog::OnOk() {
  state_.ProfileMode = profile_mode::kEdit;
  if (busy_) return;
  const int selected = profile_list_.Selected();
  // With nothing selected, OK only closes and the active profile stays as it was.
  if (selected >= 0) {
    const std::string name = profile_list_.Text(selected);
    if (!ChooseProfile(folder_, name, state_)) {
      // The user meant to choose this profile: the dialog stays, so that
      // another can be chosen, and says what kept this one from being used.
      return ShowError(
          *this,
          Glib::ustring::compose(_("The profile \"%1\" could not be chosen."), DisplayText(name)),
          ProfileExists(folder_, name)
              ? _("Its file could not be read, or holds no values. Nothing was changed: choose "
                  "another profile, or press Cancel.")
              : _("Its file is no longer in the profile folder. Nothing was changed: choose "
                  "another profile, or press Cancel."));
    }
  }
  close();
}

// close() raises the close request, which the constructor's handler stops while busy.
void ProfileListDialog::OnCancel() { close(); }

}  // namespace quillorn
