/*
 * Lets the user edit a profile's fields and form choices, then saves them to the file, the keyring
 * and the list, in that order. OnOk checks the input and fills a Save, which WriteThenKeep writes
 * and offers to the keyring and Finish completes; AskForThePassword can come in between and start
 * OnOk over. Through origins_, untouched boxes save the bytes they were given. During a keyring
 * wait busy_ locks the dialog, and alive_ tells a late answer whether the dialog still exists.
 */
#include "profiles/profile_editor_dialog.h"

#include <optional>
#include <vector>

#include <glib/gi18n.h>

#include "base/display_text.h"
#include "base/line_breaks.h"
#include "profiles/profile_file.h"
#include "profiles/profile_format.h"
#include "profiles/profile_mode.h"
#include "profiles/profile_name.h"
#include "profiles/profile_store.h"
#include "widgets/accessible_label.h"
#include "widgets/modal.h"
#include "widgets/styles.h"

namespace quillorn {

namespace {

// The last argument includes hidden characters, so that nothing in the buffer is left out of what
// is saved. Line breaks come as the buffer holds them; BoxText converts them.
std::string ViewText(const Gtk::TextView& view) {
  auto buffer = view.get_buffer();
  return buffer->get_text(buffer->begin(), buffer->end(), true);
}

}  // namespace

// Builds the dialog with its starting texts and records them as each box's origin. A later
// SetBoxText replaces both the text and the record.
ProfileEditorDialog::ProfileEditorDialog(std::filesystem::path profile_folder, ProfileState& state,
                                         ProfileListBox& list)
    : folder_(std::move(profile_folder)), state_(state), list_(list) {
  InstallStyles();
  set_title(_("Information"));
  set_name("profile-editor");
  set_resizable(false);
  add_css_class("dialog-font");
  add_css_class("profile-dialog");
  url_entry_.set_text("http://");
  reciprocal_url_entry_.set_text("http://");
  for (Gtk::TextView* view : {&description_view_, &keywords_view_}) {
    view->set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
    // Tab moves on to the next box, as in the single-line boxes.
    view->set_accepts_tab(false);
    view->set_left_margin(2);
  }
  description_scroller_.set_child(description_view_);
  keywords_scroller_.set_child(keywords_view_);
  for (Gtk::ScrolledWindow* scroller : {&description_scroller_, &keywords_scroller_}) {
    // No horizontal scrolling is needed, because the views wrap even inside a word that is longer
    // than the line.
    scroller->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::ALWAYS);
    scroller->set_overlay_scrolling(false);  // the bar stays in view
    scroller->set_has_frame(true);
  }
  reciprocal_url_label_.set_wrap(true);
  reciprocal_url_label_.set_wrap_mode(Pango::WrapMode::WORD);
  // Wrapped in its own room: its whole line, which is wider, must not widen
  // the layout where the room is mirrored to the right.
  reciprocal_url_label_.set_max_width_chars(1);
  password_entry_.set_show_peek_icon(true);

  struct Row {
    Gtk::Label* label;
    int label_top, label_width, label_height;
    Gtk::Widget* box;
    Gtk::Widget* named;  // what the label names for screen readers
    int box_top, box_height;
  };
  // Rows stand in the order of the box numbers 0 to 9. In the two multi-line rows the scroller is
  // what gets placed, but the view inside it takes the focus and so carries the accessible name.
  const Row rows[] = {
      {&title_label_, 16, 29, 17, &title_entry_, &title_entry_, 12, 21},
      {&url_label_, 48, 29, 13, &url_entry_, &url_entry_, 44, 21},
      {&description_label_, 80, 53, 13, &description_scroller_, &description_view_, 76, 77},
      {&keywords_label_, 164, 53, 13, &keywords_scroller_, &keywords_view_, 164, 41},
      {&owner_name_label_, 220, 57, 13, &owner_name_entry_, &owner_name_entry_, 216, 21},
      {&owner_email_label_, 252, 57, 13, &owner_email_entry_, &owner_email_entry_, 248, 19},
      {&reciprocal_url_label_, 276, 57, 29, &reciprocal_url_entry_, &reciprocal_url_entry_, 280,
       21},
      {&category_label_, 316, 57, 13, &category_entry_, &category_entry_, 312, 21},
      {&affiliate_label_, 348, 57, 13, &affiliate_entry_, &affiliate_entry_, 344, 21},
      {&password_label_, 380, 57, 13, &password_entry_, &password_entry_, 376, 21},
  };

  // Children in tab order: "OK", "Cancel", then each label and its box.
  for (Gtk::Button* b : {&ok_button_, &cancel_button_}) b->add_css_class("compact");
  layout_.Put(ok_button_, {92, 440, 65, 21});
  layout_.Put(cancel_button_, {216, 440, 61, 21});
  for (const Row& r : rows) {
    r.label->set_xalign(0);
    r.label->set_yalign(0);
    // Rectangles are left, top, width, height. Labels start at 12 and boxes at 76, so a label may
    // be at most 64 wide before it runs under its box; the widest here is 57.
    layout_.Put(*r.label, {12, r.label_top, r.label_width, r.label_height});
    layout_.Put(*r.box, {76, r.box_top, 277, r.box_height});
    SetAccessibleLabel(*r.named, r.label->get_text().c_str());
  }
  set_child(layout_);

  ok_button_.signal_clicked().connect(sigc::mem_fun(*this, &ProfileEditorDialog::OnOk));
  cancel_button_.signal_clicked().connect(sigc::mem_fun(*this, &ProfileEditorDialog::OnCancel));
  ok_button_.grab_focus();
  for (int k = 0; k < kBoxCount; ++k) origins_.Remember(k, BoxText(k), BoxText(k));
  // While the keyring is asked, closing would leave the password kept and the
  // profile unsaved.
  signal_close_request().connect([this] { return busy_; }, false);
}

// Maps a box number to its widget: 0 to 6 are the profile's fields, 7 to 9 the form choices. Boxes
// 2 and 3 are text views, which are not Gtk::Editable, so they give null, as does a number out of
// range. SetBoxText and BoxText handle those two before they come here.
Gtk::Editable* ProfileEditorDialog::SingleLineBox(int k) {
  Gtk::Editable* boxes[kBoxCount] = {&title_entry_,
                                     &url_entry_,
                                     nullptr,
                                     nullptr,
                                     &owner_name_entry_,
                                     &owner_email_entry_,
                                     &reciprocal_url_entry_,
                                     &category_entry_,
                                     &affiliate_entry_,
                                     &password_entry_};
  return k >= 0 && k < kBoxCount ? boxes[k] : nullptr;
}

const Gtk::Editable* ProfileEditorDialog::SingleLineBox(int k) const {
  // The cast only shares the table above; the widget is handed back as const.
  return const_cast<ProfileEditorDialog*>(this)->SingleLineBox(k);
}

// Shows a value in box k and records where it came from, so the box then counts as unchanged.
// Numbers outside 0 to 9 are ignored.
void ProfileEditorDialog::SetBoxText(int k, std::string_view value) {
  if (k < 0 || k >= kBoxCount) return;
  const std::string text = DisplayText(value);
  if (k == 2) {
    description_view_.get_buffer()->set_text(ToLf(text));
  } else if (k == 3) {
    keywords_view_.get_buffer()->set_text(ToLf(text));
  } else {
    // Not null here: the range check and the two branches above have taken every number that gives
    // null.
    SingleLineBox(k)->set_text(text);
  }
  // The text is read back from the box, not taken from `text`, because later comparisons use
  // BoxText too. Any change made by the widget or by the line break conversion would otherwise
  // look like the user's edit.
  origins_.Remember(k, std::string(value), BoxText(k));
}

// The one way box text is read, for the origin records as well as for saving, so that both sides
// of a comparison have had the same conversion. An unknown number gives an empty string.
std::string ProfileEditorDialog::BoxText(int k) const {
  if (k == 2) return ToCrLf(ViewText(description_view_));
  if (k == 3) return ToCrLf(ViewText(keywords_view_));
  const Gtk::Editable* box = SingleLineBox(k);
  return box != nullptr ? std::string(box->get_text()) : std::string();
}

// Collects the fields as they are to be saved, which for an untouched box means its original bytes
// and not the displayed text.
SiteProfile ProfileEditorDialog::Typed() const {
  SiteProfile profile;
  for (int k = 0; k < SiteProfile::kFieldCount; ++k)
    profile.Field(k) = origins_.Saved(k, BoxText(k));
  return profile;
}

FormChoices ProfileEditorDialog::TypedChoices() const {
  FormChoices choices;
  for (int c = 0; c < FormChoices::kCount; ++c) {
    // The choices follow the seven fields: c = 0 is box 7, the category, and c = 2 is box 9, the
    // password.
    const int k = SiteProfile::kFieldCount + c;
    choices.Choice(c) = origins_.Saved(k, BoxText(k));
  }
  return choices;
}

// Compares with the origins and not with the file. A text changed and then typed back as it was
// counts as unchanged.
bool ProfileEditorDialog::AnyBoxChanged() const {
  for (int k = 0; k < kBoxCount; ++k) {
    if (origins_.Changed(k, BoxText(k))) return true;
  }
  return false;
}

// Tells OnOk about the password shown: `known` lets a renamed profile take it along without asking
// the keyring, `kept` spares an unchanged one from being stored again, and `in_file` makes a
// rewrite leave the file's copy in place until the keyring has it.
void ProfileEditorDialog::SetPasswordState(bool known, bool kept, bool in_file) {
  password_known_ = known;
  password_kept_ = kept;
  password_in_file_ = in_file;
}

// Greys out the whole layout for a keyring wait. The flag itself is also what refuses a close
// request and a second OnOk, so each path out of a wait must reset it.
void ProfileEditorDialog::SetBusy(bool busy) {
  busy_ = busy;
  layout_.set_sensitive(!busy);
}

// Decides everything about the save before anything is written: the name, whether an entry is
// replaced, whether the file is written and whether the keyring is told. It may run twice for one
// click, when AskForThePassword calls it again.
void ProfileEditorDialog::OnOk() {
  if (busy_) return;
  Save save;
  save.profile = Typed();
  save.choices = TypedChoices();
  const SiteProfile& profile = save.profile;
  // A title that cannot name a file, or a value the file cannot carry, is
  // refused before anything changes.
  if (auto problem = ProfileNameProblem(profile.Title)) return ShowSaveError(profile, *problem);
  if (auto problem = BraceProblem(profile, save.choices)) return ShowSaveError(profile, *problem);
  const int edited = list_.Selected();
  // In edit mode with nothing selected there is no entry to replace, and the input is saved as a
  // new profile.
  save.replacing = state_.ProfileMode == profile_mode::kEdit && edited >= 0;
  if (save.replacing) save.edited_name = list_.Text(edited);
  // An edit without a change writes nothing (unless the edited file is gone),
  // and the profile keeps the name of its entry, which is its file's, even
  // where its Title says another ("Shop copy.txt" holding "Shop").
  save.writes = !save.replacing || AnyBoxChanged() || !ProfileExists(folder_, save.edited_name);
  save.name = save.writes ? profile.Title : save.edited_name;
  // False when nothing is written, since the name is then the entry's own, even if the Title
  // differs from it.
  const bool renamed = save.replacing && save.edited_name != save.name;
  // Only the user's typing counts: a password set by SetBoxText has its origin recorded and is not
  // typed.
  const bool typed = origins_.Changed(kPasswordBox, BoxText(kPasswordBox));
  // The password moves with the title: one the keyring did not give cannot.
  if (renamed && !password_known_ && !typed) {
    // Nothing has been written yet, so a failed query leaves the file and the list as they were.
    return AskForThePassword(profile, save.edited_name);
  }
  // The keyring is told when the password is new, or moves with the title,
  // or is not yet kept; never when it is unknown and the user left it so.
  save.keep = typed || (password_known_ && (!save.replacing || renamed || !password_kept_));
  // A password that only the file held stays in it until the keyring keeps it.
  if (password_in_file_ && !typed) save.file_password = FilePassword::kKeptInFile;
  WriteThenKeep(std::move(save));
}

void ProfileEditorDialog::AskForThePassword(const SiteProfile& profile,
                                            const std::string& edited_name) {
  SetBusy(true);
  // The answer may come after the dialog is gone. The weak pointer lets the callback notice that
  // without keeping anything alive.
  std::weak_ptr<bool> alive = alive_;
  state_.Passwords->Find(edited_name, [this, alive, profile, edited_name](
                                          const KeyringResult& found,
                                          std::optional<std::string> password) {
    // Must come before any use of `this`, which is dangling once the dialog is destroyed.
    if (alive.expired()) return;
    SetBusy(false);
    // A password can come with a failed answer, and it is enough to go on with. It then counts as
    // known but not kept, so the save offers it to the keyring again. A successful answer without
    // one means the profile has no password, and the box is emptied.
    if (found.Done() || password) {
      // Shown as the profile's own, not as typed.
      SetBoxText(kPasswordBox, password.value_or(std::string()));
      password_known_ = true;
      password_kept_ = found.Done();
      // Starts over from the boxes. The password is known now, so this second pass does not ask
      // again.
      return OnOk();
    }
    ShowSaveError(profile, Glib::ustring::compose(
                               _("The password of \"%1\" cannot be read from the keyring, so it "
                                 "cannot move to the new title. %2 Unlock the keyring, or type "
                                 "the password, or keep the title \"%1\". Nothing was saved."),
                               edited_name, found.reason));
  });
}

// Writes the file first and tells the keyring second, because a file can be put back when the
// keyring refuses. Each failure leaves the dialog open with the input in it.
void ProfileEditorDialog::WriteThenKeep(Save save) {
  if (save.writes) {
    // Read before the write below replaces the file: these bytes are what a refusal by the keyring
    // restores.
    save.before = ReadProfileBytes(folder_, save.name);
    // Nothing else changes unless the profile's file was written.
    const ProfileFileResult written =
        WriteProfileFile(folder_, save.profile, save.choices, save.file_password);
    if (!written) return ShowSaveError(save.profile, written.reason);
  }
  // An empty result tells Finish that the keyring was not asked, which is different from an answer
  // of any kind.
  if (!save.keep) return Finish(save, std::nullopt);
  SetBusy(true);
  std::weak_ptr<bool> alive = alive_;
  const std::string name = save.name;
  const std::string password = save.choices.Password;
  // The callback owns a copy of `save`, with the earlier bytes in it, since this method returns
  // before a later answer.
  state_.Passwords->Keep(name, password, [this, alive, save](const KeyringResult& kept) {
    if (alive.expired()) return;
    SetBusy(false);
    // Only a refusal undoes the save. With no keyring the save goes through, and Finish warns that
    // the password is not kept.
    if (kept.answer != KeyringAnswer::kRefused) return Finish(save, kept);
    // The file goes back as it was, so that nothing changed anywhere.
    Glib::ustring detail =
        Glib::ustring::compose(_("%1 Nothing was saved: press OK to try again, or press Cancel."),
                               DisplayText(kept.reason));
    // When no file was written there is nothing to put back, and the first message holds.
    if (save.writes) {
      const ProfileFileResult put_back = RestoreProfileFile(folder_, save.name, save.before);
      if (!put_back) {
        detail = Glib::ustring::compose(
            _("%1 The profile's file was saved, but could not be put back as it was: %2 Press OK "
              "to try again, or press Cancel."),
            DisplayText(kept.reason), DisplayText(put_back.reason));
      }
    }
    ShowError(*this, _("The password could not be kept in the keyring."), detail);
  });
}

// Completes a save whose file is already in place. The dialog must not be busy here, or its close
// request would be refused; `kept` is empty when the keyring was not asked.
void ProfileEditorDialog::Finish(const Save& save, const std::optional<KeyringResult>& kept) {
  const SiteProfile& profile = save.profile;
  const int edited = list_.Selected();
  std::optional<ProfileFileResult> not_removed;
  if (save.replacing && save.writes) {
    const std::optional<ProfileFileResult> removed =
        RemoveReplacedProfile(folder_, save.edited_name, profile.Title,
                              FormatProfileFile(profile, save.choices, save.file_password));
    // An old file that was already gone is as good as removed. Only a real failure is remembered,
    // and it keeps the old entry and the old name's password below.
    if (removed && !removed->ok && !removed->already_gone) not_removed = removed;
  }
  // Whether the file of the saved profile holds the password, as an earlier
  // version's did; once the keyring keeps it, the file is written without it.
  bool file_holds = save.writes ? save.file_password == FilePassword::kKeptInFile &&
                                      !save.choices.Password.empty()
                                : password_in_file_;
  if (file_holds && kept && kept->Done()) {
    file_holds = !WriteProfileFileAs(folder_, save.name, profile, save.choices);
  }

  if (state_.ProfileMode == profile_mode::kAdd) {
    list_.Add(profile.Title);
    // With three entries before, the count is now 4 and index 3, the new one, is selected.
    list_.Select(list_.Count() - 1);
  }
  // An edited entry moves to the end under its new title: of three entries, the edited one goes,
  // the new one is added and index 2 is selected. Without a write the list stays untouched.
  if (state_.ProfileMode == profile_mode::kEdit && list_.Count() > 0 && save.writes) {
    // The edited profile's entry stays while its file does.
    if (edited >= 0 && !not_removed) list_.Remove(edited);
    list_.Add(profile.Title);
    list_.Select(list_.Count() - 1);
  }
  // The password moved with the title: the old name's goes with its file.
  if (kept && save.replacing && save.writes && save.edited_name != profile.Title && !not_removed) {
    ProfilePasswords& passwords = *state_.Passwords;
    // The callback captures nothing, so it can run after the dialog has closed.
    passwords.Forget(save.edited_name, [](const KeyringResult&, std::optional<std::string>) {});
  }
  // Fetched before closing, because the messages below are shown over the owner and no longer over
  // this dialog.
  Gtk::Window* owner = get_transient_for();
  close();
  if (owner == nullptr) return;
  if (not_removed) {
    ShowError(
        *owner,
        Glib::ustring::compose(_("The profile \"%1\" could not be deleted."),
                               DisplayText(save.edited_name)),
        Glib::ustring::compose(_("%1 The changes were saved as \"%2\"; \"%3\" is still there."),
                               DisplayText(not_removed->reason), DisplayText(profile.Title),
                               DisplayText(save.edited_name)));
  }
  // An empty password needs no warning, as nothing would be lost. file_holds then picks the words:
  // either the file still has the password, or it lasts only for this run.
  if (kept && kept->answer == KeyringAnswer::kNoKeyring && !save.choices.Password.empty()) {
    const std::string reason = DisplayText(kept->reason);
    const std::string name = DisplayText(save.name);
    if (file_holds) {
      ShowWarning(*owner, _("The password is not kept in the keyring."),
                  Glib::ustring::compose(
                      save.writes ? _("%1 The profile \"%2\" was saved as an earlier version "
                                      "wrote it: its file still holds the password, until a "
                                      "keyring keeps it.")
                                  : _("%1 The profile \"%2\" is as an earlier version wrote it: "
                                      "its file still holds the password, until a keyring keeps "
                                      "it."),
                      reason, name));
    } else {
      ShowWarning(*owner, _("The password can be used until the program ends, but it is not kept."),
                  Glib::ustring::compose(_("%1 The profile \"%2\" was saved without it; no file "
                                           "holds the password."),
                                         reason, name));
    }
  }
}

void ProfileEditorDialog::OnCancel() { close(); }

// Names the boxes whose values hold a brace, in one sentence for ShowSaveError; nothing when there
// are none.
std::optional<std::string> ProfileEditorDialog::BraceProblem(const SiteProfile& profile,
                                                             const FormChoices& choices) const {
  const std::vector<int> braced = ValuesWithBraces(profile, choices);
  if (braced.empty()) return std::nullopt;
  // In the order of the value numbers 0 to 8, which index this array directly. The password has no
  // label here, so its number 9 must not occur in `braced`.
  const Gtk::Label* labels[] = {&title_label_,          &url_label_,        &description_label_,
                                &keywords_label_,       &owner_name_label_, &owner_email_label_,
                                &reciprocal_url_label_, &category_label_,   &affiliate_label_};
  // The boxes by their captions: "A", "B" and "C".
  Glib::ustring boxes;
  // Joins the captions as it goes: for three, the first stands alone, the second is added with a
  // comma and the last with "and". Two captions get only the "and".
  for (size_t i = 0; i < braced.size(); ++i) {
    const Glib::ustring box = Glib::ustring::compose(_("\"%1\""), labels[braced[i]]->get_text());
    boxes = i == 0                   ? box
            : i + 1 == braced.size() ? Glib::ustring::compose(_("%1 and %2"), boxes, box)
                                     : Glib::ustring::compose(_("%1, %2"), boxes, box);
  }
  return Glib::ustring::compose(ngettext("The box %1 holds a brace (\"{\" or \"}\"), which a "
                                         "profile file cannot keep.",
                                         "The boxes %1 hold a brace (\"{\" or \"}\"), which a "
                                         "profile file cannot keep.",
                                         braced.size()),
                                boxes)
      .raw();
}

// Reports a save that stopped early. The dialog stays open, so the boxes and their origins are as
// they were for the next try.
void ProfileEditorDialog::ShowSaveError(const SiteProfile& profile, const std::string& reason) {
  ShowError(*this,
            Glib::ustring::compose(_("The profile \"%1\" could not be saved."),
                                   DisplayText(profile.Title)),
            Glib::ustring::compose(_("%1 Your input is still here: correct it and press OK again, "
                                     "or press Cancel."),
                                   DisplayText(reason)));
}

}  // namespace quillorn
