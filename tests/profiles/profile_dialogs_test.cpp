// The profile dialogs, "URLs" and "Information", driven through their buttons
// on a temporary program folder.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glibmm/main.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/messagedialog.h>

#include "app/main_window.h"
#include "app/program_state.h"
#include "profiles/profile_editor_dialog.h"
#include "profiles/profile_file.h"
#include "profiles/profile_format.h"
#include "profiles/profile_list_dialog.h"
#include "profiles/profile_mode.h"
#include "profiles/profile_unwrap.h"
#include "profiles/secret_service_store.h"
#include "support/gui_support.h"
#include "support/temp_folder.h"
#include "support/test_keyring.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::ReadFile;
using testing::RunFor;
using testing::WaitUntil;
using testing::WriteFile;

fs::path Info() { return testing::TestProgramFiles().ProfileFolder(); }

// Every file of the profile folder with its bytes.
std::map<std::string, std::string> Snapshot() {
  // The error_code overloads turn a missing folder into an empty map instead of an exception. The
  // map sorts by file name, so two snapshots compare equal whatever order the directory is read
  // in.
  std::map<std::string, std::string> files;
  std::error_code error;
  for (fs::directory_iterator it(Info(), error), end; !error && it != end; it.increment(error)) {
    files[it->path().filename().string()] = ReadFile(it->path());
  }
  return files;
}

SiteProfile Sample(const std::string& title) {
  return {title,
          "http://" + title + ".example",
          "About " + title,
          "k1, k2",
          "Owner " + title,
          title + "@mail.example",
          "http://links.example/" + title};
}

SiteProfile Defaults() { return {"", "http://", "", "", "", "", "http://"}; }

// Writes the file under the profile's own title, so list entry and title agree. The title goes
// into the path as it is and must hold no slash. A password in the choices does not reach the
// file; a test that needs one stores it in the keyring itself.
void Put(const SiteProfile& profile, const FormChoices& choices = {}) {
  WriteFile(Info() / (profile.Title + ".txt"), FormatProfileFile(profile, choices));
}

// Expected contents come from the program's own formatter, so a comparison shows which values were
// saved, not whether the format itself is right. EarlierFile() and a few tests spell the format
// out by hand.
std::string Bytes(const SiteProfile& profile, const FormChoices& choices = {}) {
  return FormatProfileFile(profile, choices);
}

// The handlers have run when this returns, but a keyring's answer comes later through the main
// loop. Where a handler asks the keyring and the test needs the outcome, Press() is the one to
// use.
void Click(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

// The entries in the order shown, with the bytes the list holds for them, which need not be UTF-8.
std::vector<std::string> Entries(ProfileListDialog& dialog) {
  std::vector<std::string> entries;
  for (int i = 0; i < dialog.profile_list().Count(); ++i)
    entries.push_back(dialog.profile_list().Text(i));
  return entries;
}

// Lines in the result end in "\n", as the text view keeps them, where the profile file has "\r\n".
// The last argument includes hidden text as well.
std::string Text(const Gtk::TextView& view) {
  auto buffer = view.get_buffer();
  return buffer->get_text(buffer->begin(), buffer->end(), true);
}

// Whether the keyboard focus of `window` is `widget` or inside it.
bool HasFocusIn(Gtk::Window& window, Gtk::Widget& widget) {
  // The focus is null when nothing has it. It often sits on an inner widget, such as the text
  // inside an entry or a row of the list, so an ancestor counts as having it.
  Gtk::Widget* focus = window.get_focus();
  return focus != nullptr && (focus == &widget || focus->is_ancestor(widget));
}

// Gives each test a fresh profile folder, a state with nothing chosen and a window for the dialogs
// to open over. The helpers count on the order in which the dialogs are open, the list first and
// the editor second. PressOk() goes through Press(), which waits until Settled() finds no dialog
// busy, so a test can check files and keyring right after it.
class ProfileDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is reset before the store is made for it and before any dialog can read it.
    testing::ResetProgramFolder({}, "");
    state.ProfileMode = profile_mode::kNothingChosen;
    // The test's own keyring (tests/support/test_keyring.h), started before GTK.
    state.Passwords = std::make_shared<ProfilePasswords>(
        std::make_unique<SecretServiceStore>(testing::TestProgramFiles().folder));
    parent.present();
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave a list, an editor and a message open. They
    // close from the innermost out, each before the window it lies over, and the loop then runs
    // while the state they refer to still exists.
    auto open = OpenDialogs(parent);
    for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)->close();
    RunFor(0.02);
  }

  // Opens the list dialog as the menu does.
  ProfileListDialog* Open() {
    // ShowModal() takes the dialog over, so the pointer returned below is only borrowed and must
    // not be used once the dialog has closed. The result is null when another dialog was already
    // open, as the count is then not 1.
    ShowModal(
        std::make_unique<ProfileListDialog>(testing::TestProgramFiles().ProfileFolder(), state),
        parent);
    auto open = OpenDialogs(parent);
    return open.size() == 1 ? dynamic_cast<ProfileListDialog*>(open[0]) : nullptr;
  }
  // The editor open over the list dialog, if it is the innermost dialog.
  ProfileEditorDialog* Editor() {
    // Null also when the second window is a message, or when a message lies over the editor and
    // three are open. A test that expects such a message therefore keeps the editor's pointer from
    // before.
    auto open = OpenDialogs(parent);
    return open.size() == 2 ? dynamic_cast<ProfileEditorDialog*>(open[1]) : nullptr;
  }
  // Whether no open dialog waits for the keyring.
  bool Settled() {
    // A message dialog matches neither cast and so counts as settled; only lists and editors ask
    // the keyring.
    for (Gtk::Window* open : OpenDialogs(parent)) {
      if (auto* list = dynamic_cast<ProfileListDialog*>(open); list && list->Busy()) return false;
      if (auto* editor = dynamic_cast<ProfileEditorDialog*>(open); editor && editor->Busy()) {
        return false;
      }
    }
    return true;
  }
  // Clicks `button` and waits until the keyring has answered what it asked.
  void Press(Gtk::Button& button) {
    // The click comes first, so that a handler that asks the keyring has marked its dialog busy
    // before the first look. The short run at the end lets windows that are closing go away before
    // the test counts them.
    Click(button);
    EXPECT_TRUE(WaitUntil([&] { return Settled(); }, 20)) << "the keyring never answered";
    RunFor(0.01);
  }
  // Presses the editor's OK; true when the editor then closed.
  bool PressOk(ProfileEditorDialog& editor) {
    // After true the editor has closed and the reference must not be used again. The second
    // condition matters when the save went through but left a message over the list: Editor() is
    // null then too, yet two windows are open and the answer is false.
    Press(editor.ok_button());
    return Editor() == nullptr && OpenDialogs(parent).size() == 1;
  }
  // The password the keyring keeps for the profile `name`, asked from outside.
  std::optional<std::string> InKeyring(const std::string& name) {
    // This goes past the program's own store, so a password that the program merely holds in
    // memory does not show up here. Without an item the result is empty.
    return testing::TestKeyring::Current().LookupFromOutside(name);
  }

  // Declared before the window and so destroyed after it: the dialogs over the window refer to
  // this state.
  ProgramState state;
  Gtk::Window parent;
};

TEST_F(ProfileDialogsTest, DialogsOpenAtTheirDesignedSizeWithFocusAndTabOrderAsDesigned) {
  Put(Sample("Alpha"));
  ProfileListDialog* list = Open();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->get_title(), "URLs");
  EXPECT_TRUE(list->get_modal());
  EXPECT_FALSE(list->get_resizable());
  EXPECT_EQ(list->prompt_label().get_text(), "Select An Item");
  // Widgets have no size until the first layout, so the width is 0 right after Open(). The sizes
  // below are those of the content and leave out the title bar.
  EXPECT_TRUE(WaitUntil([&] { return list->get_child()->get_width() > 0; }));
  EXPECT_EQ(list->get_child()->get_width(), 320);
  EXPECT_EQ(list->get_child()->get_height(), 288);
  EXPECT_TRUE(HasFocusIn(*list, list->profile_list()));
  // The walk starts from the list, which has the focus, so the first step has to reach "Add".
  for (Gtk::Button* next : {&list->add_button(), &list->edit_button(), &list->delete_button(),
                            &list->ok_button(), &list->cancel_button()}) {
    list->child_focus(Gtk::DirectionType::TAB_FORWARD);
    EXPECT_TRUE(HasFocusIn(*list, *next)) << next->get_label();
  }

  Click(list->add_button());
  ProfileEditorDialog* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->get_title(), "Information");
  EXPECT_TRUE(editor->get_modal());
  EXPECT_EQ(editor->get_transient_for(), list);
  EXPECT_TRUE(WaitUntil([&] { return editor->get_child()->get_width() > 0; }));
  EXPECT_EQ(editor->get_child()->get_width(), 368);
  EXPECT_EQ(editor->get_child()->get_height(), 474);
  EXPECT_TRUE(HasFocusIn(*editor, editor->ok_button()));
  // The focus begins on OK, so the walk starts with the button after it: "stop 1" in a failure is
  // Cancel, "stop 2" the title box, and the password box is the last.
  std::vector<Gtk::Widget*> order = {
      &editor->cancel_button(),     &editor->title_entry(),          &editor->url_entry(),
      &editor->description_view(),  &editor->keywords_view(),        &editor->owner_name_entry(),
      &editor->owner_email_entry(), &editor->reciprocal_url_entry(), &editor->category_entry(),
      &editor->affiliate_entry(),   &editor->password_entry()};
  for (size_t i = 0; i < order.size(); ++i) {
    editor->child_focus(Gtk::DirectionType::TAB_FORWARD);
    EXPECT_TRUE(HasFocusIn(*editor, *order[i])) << "stop " << i + 1;
  }
}

TEST_F(ProfileDialogsTest, AnEmptyOrMissingFolderListsNothingAndOnlyEditAndOkSetTheMode) {
  // An active profile is set beforehand, so that the check after OK can show it was left alone and
  // not just found empty.
  state.ActiveProfile = Sample("Kept");
  for (bool missing : {false, true}) {
    // The remove works because the folder is empty in this test. Nothing puts it back afterwards,
    // which the last check relies on.
    if (missing) fs::remove(Info());
    state.ProfileMode = profile_mode::kNothingChosen;
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->profile_list().Count(), 0);
    // -1 stands for no selection. The buttons pressed below have to cope with that instead of
    // reading an entry.
    EXPECT_EQ(dialog->profile_list().Selected(), -1);
    EXPECT_TRUE(HasFocusIn(*dialog, dialog->profile_list()));
    Press(dialog->delete_button());  // Delete
    EXPECT_EQ(state.ProfileMode, profile_mode::kNothingChosen);
    Press(dialog->edit_button());  // Edit...
    // Edit sets the mode before it looks for a selection, while Delete sets none at all.
    EXPECT_EQ(state.ProfileMode, profile_mode::kEdit);
    EXPECT_EQ(OpenDialogs(parent).size(), 1u) << "no editor opens";
    // Put back, so that the mode found after OK is OK's own doing and not left over from Edit.
    state.ProfileMode = profile_mode::kNothingChosen;
    Click(dialog->ok_button());  // OK
    EXPECT_THAT(OpenDialogs(parent), IsEmpty());
    EXPECT_EQ(state.ProfileMode, profile_mode::kEdit);
    EXPECT_EQ(state.ActiveProfile, Sample("Kept"));
    RunFor(0.01);
  }
  // By now the list was opened over the missing folder, and Delete, Edit and OK were pressed
  // there.
  EXPECT_FALSE(fs::exists(Info())) << "the folder is never created";
}

TEST_F(ProfileDialogsTest, OpeningSelectsTheFirstEntryThatContainsTheActiveTitle) {
  // The match is by containment and the first one wins: the active title "Shop" selects entry 0,
  // "My Shop", although entry 1 is exactly "Shop". When no entry contains the title, as with
  // "Gamma", entry 0 is selected. The expected entries also show that sorting ignores case.
  struct Case {
    std::vector<std::string> titles;
    std::string active;
    std::vector<std::string> entries;
    int selected;
  } cases[] = {
      {{"Shop", "My Shop"}, "Shop", {"My Shop", "Shop"}, 0},
      // No profile chosen yet: the first non-empty entry.
      {{"", "beta", "Alpha"}, "", {"", "Alpha", "beta"}, 1},
      {{"alpha", "Beta"}, "Gamma", {"alpha", "Beta"}, 0},
  };
  for (const Case& c : cases) {
    testing::ResetProgramFolder({}, "");
    // The empty title gives a file named just ".txt", which the list shows as an empty entry.
    for (const std::string& title : c.titles) Put(Sample(title));
    state.ActiveProfile.Title = c.active;
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_THAT(Entries(*dialog), ElementsAreArray(c.entries));
    EXPECT_EQ(dialog->profile_list().Selected(), c.selected) << "active \"" << c.active << "\"";
    dialog->close();  // the close box
    RunFor(0.01);
  }
}

TEST_F(ProfileDialogsTest, ThePreselectedEntryIsScrolledIntoView) {
  // The titles run from "p10" to "p49". With two digits in each, text order is number order, so
  // "p49" is entry 39, the last, and far enough down to need scrolling.
  for (int i = 0; i < 40; ++i) Put(Sample("p" + std::to_string(10 + i)));
  state.ActiveProfile.Title = "p49";
  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->profile_list().Selected(), 39);
  Gtk::ListBoxRow* row = dialog->profile_list().list_box().get_row_at_index(39);
  auto view = dialog->profile_list().get_vadjustment();
  // Scrolling waits for the layout, hence the wait of up to 2 seconds. The row counts as in view
  // once it has a height, the view has moved from the top, and the view's lower edge reaches the
  // row's: a row at 780 that is 20 high needs value plus page size to be at least 800.
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Gtk::Allocation place = row->get_allocation();
        return place.get_height() > 0 && view->get_value() > 0 &&
               view->get_value() + view->get_page_size() >= place.get_y() + place.get_height();
      },
      2));
}

TEST_F(ProfileDialogsTest, LettersTypedInTheListSelectTheProfileWhoseNameStartsWithThem) {
  // Three names start with "br" in differing case, and one has a letter outside ASCII, so prefix,
  // repeated letter and case can each be told apart.
  for (const char* title : {"Alpha", "Bravo", "Brücke", "Charlie", "bravissimo"}) {
    Put(Sample(title));
  }
  state.ActiveProfile.Title = "Alpha";
  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ProfileListBox& list = dialog->profile_list();
  ASSERT_THAT(Entries(*dialog), ElementsAre("Alpha", "bravissimo", "Bravo", "Brücke", "Charlie"));
  ASSERT_TRUE(HasFocusIn(*dialog, list.list_box()));
  // Hands the keys straight to the list's key controller. It steps by character and not by byte,
  // so "Ü" arrives as one key. Each key has to be reported as taken, also one that no entry starts
  // with.
  const auto type = [&](const std::string& text) {
    for (const char* c = text.c_str(); *c != '\0'; c = g_utf8_next_char(c)) {
      gboolean taken = FALSE;
      g_signal_emit_by_name(list.typing_keys()->gobj(), "key-pressed",
                            gdk_unicode_to_keyval(g_utf8_get_char(c)), 0u, GdkModifierType(0),
                            &taken);
      EXPECT_TRUE(taken);
    }
  };
  // Case does not count: from "Alpha" the two letters lead to "bravissimo", the first entry that
  // starts with "br".
  type("bR");
  EXPECT_EQ(list.Selected(), 1);
  // The selected row has the focus, as after a click: the arrows go on from it.
  EXPECT_EQ(dialog->get_focus(), list.list_box().get_row_at_index(1));
  // The pause ends the typed prefix. Without it the next "B" would extend "bR" to "bRB", which no
  // entry starts with, and the selection would not move.
  RunFor(1.2);
  type("B");  // the same letter again steps on: "Bravo", then "Brücke"
  EXPECT_EQ(list.Selected(), 2);
  type("b");
  EXPECT_EQ(list.Selected(), 3);
  RunFor(1.2);
  // Three letters typed without a pause are one prefix. The capital "Ü" has to match the small one
  // in "Brücke", so ignoring case goes beyond ASCII.
  type("bRÜ");
  EXPECT_EQ(list.Selected(), 3);
  RunFor(1.2);
  // A letter without a match leaves the selection where it was; it does not clear it.
  type("x");
  EXPECT_EQ(list.Selected(), 3);
  // OK takes the profile typed to, as it takes one clicked on.
  RunFor(1.2);
  type("c");
  Press(dialog->ok_button());
  EXPECT_EQ(state.ActiveProfile.Title, "Charlie");
}

TEST_F(ProfileDialogsTest, DeleteRemovesFileAndEntryAndSelectsTheEntryInItsPlace) {
  // The selection keeps its position when an entry goes: deleting 1 of five leaves 1 selected, now
  // "p3". Deleting the last one, 4, falls back to 3, and deleting the only entry leaves -1.
  const std::vector<std::string> five = {"p1", "p2", "p3", "p4", "p5"};
  struct Case {
    std::vector<std::string> titles;
    int pick;
    std::vector<std::string> left;
    int selected;
    bool already_gone;  // the file was removed behind the dialog's back
  } cases[] = {
      {five, 4, {"p1", "p2", "p3", "p4"}, 3, false},
      {five, 1, {"p1", "p3", "p4", "p5"}, 1, false},
      {{"only"}, 0, {}, -1, false},
      {{"a", "b"}, 0, {"b"}, 0, true},
  };
  for (const Case& c : cases) {
    testing::ResetProgramFolder({}, "");
    for (const std::string& title : c.titles) Put(Sample(title));
    // The active profile is the very one deleted, to show that Delete leaves it in the program's
    // state.
    const SiteProfile active = Sample(c.titles[c.pick]);
    state.ActiveProfile = active;
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->profile_list().Select(c.pick);
    // Removed after the list was filled. Delete then finds no file and still has to drop the entry
    // without a complaint.
    if (c.already_gone) fs::remove(Info() / (c.titles[c.pick] + ".txt"));

    Press(dialog->delete_button());
    EXPECT_THAT(Entries(*dialog), ElementsAreArray(c.left));
    EXPECT_EQ(dialog->profile_list().Selected(), c.selected) << "deleting " << c.pick;
    std::vector<std::string> files;
    // The snapshot is sorted by name, and for these lower-case titles that is the list's order
    // too, so the two vectors can be compared directly.
    for (const auto& [name, bytes] : Snapshot()) files.push_back(name);
    std::vector<std::string> expected_files;
    for (const std::string& title : c.left) expected_files.push_back(title + ".txt");
    EXPECT_EQ(files, expected_files);
    EXPECT_EQ(state.ActiveProfile, active);

    // "Cancel" does not bring it back.
    Click(dialog->cancel_button());
    // The list is opened again to be read from the folder anew, so an entry that had only vanished
    // from the old dialog would be back.
    RunFor(0.01);
    dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_THAT(Entries(*dialog), ElementsAreArray(c.left));
    dialog->close();
    RunFor(0.01);
  }
}

TEST_F(ProfileDialogsTest, OkMakesTheSelectedProfileActiveAndKeepsFieldsItsFileLacks) {
  // Every field differs from those in the files, so a field that was kept can be told from one
  // that was read.
  const SiteProfile before = {"Old",       "http://old", "old text",        "old words",
                              "Old Owner", "old@mail",   "http://old/links"};
  state.ActiveProfile = before;
  // A file with five values: Title to OwnerName.
  std::string five;
  // Each value stands between a line with an opening brace and one with a closing brace, each line
  // in quotes and ended by "\r\n". The third value shows that a value may itself run over several
  // lines.
  for (const char* value : {"Five", "http://five", "line one\r\nline two", "kw", "Fifi"}) {
    five += std::string("\"{\"\r\n\"") + value + "\"\r\n\"}\"\r\n";
  }
  WriteFile(Info() / "Five.txt", five);
  Put(Sample("Seven"));

  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ASSERT_THAT(Entries(*dialog), ElementsAre("Five", "Seven"));
  // A plain click is enough: the fields from the file are in the state when the handler returns.
  // Only a password may come later.
  Click(dialog->ok_button());
  EXPECT_THAT(OpenDialogs(parent), IsEmpty());
  EXPECT_EQ(state.ProfileMode, profile_mode::kEdit);
  // The file has five values, so five fields are replaced; the email and the last address still
  // come from the profile that was active before.
  EXPECT_EQ(state.ActiveProfile, (SiteProfile{"Five", "http://five", "line one\r\nline two", "kw",
                                              "Fifi", "old@mail", "http://old/links"}));
  RunFor(0.01);

  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->profile_list().Select(1);
  Click(dialog->ok_button());
  EXPECT_EQ(state.ActiveProfile, Sample("Seven"));
  RunFor(0.01);
  // Opened again, the dialog selects the active profile.
  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->profile_list().Selected(), 1);
}

// A profile file as an earlier version wrote it, with the password as its
// value 10.
std::string EarlierFile(const SiteProfile& profile, const FormChoices& choices) {
  // The plain profile gives the seven fields. The form choices follow as values 8 to 10 in the
  // same wrapping, with the password in clear, which the program's present formatter would not
  // write.
  std::string bytes = Bytes(profile);
  for (int k = 0; k < FormChoices::kCount; ++k) {
    bytes += "\"{\"\r\n\"" + choices.Choice(k) + "\"\r\n\"}\"\r\n";
  }
  return bytes;
}

TEST_F(ProfileDialogsTest, OkTakesTheFormChoicesOfTheSelectedProfileAndEmptiesThoseItLacks) {
  // Alpha's password is in its file, as an earlier version kept it: the first
  // choice moves it to the keyring; after that the keyring gives it.
  WriteFile(Info() / "Alpha.txt", EarlierFile(Sample("Alpha"), {"business", "partner", "ok-1"}));
  Put(Sample("Beta"));
  // Nine values: a category and an affiliate but no tenth value, so the password chosen with this
  // profile must be empty.
  std::string nine = Bytes(Sample("Nine"));
  for (const char* value : {"arts", "aff"})
    nine += std::string("\"{\"\r\n\"") + value + "\"\r\n\"}\"\r\n";
  WriteFile(Info() / "Nine.txt", nine);
  // The order of the steps matters. Beta comes right after Alpha to show Alpha's choices gone, and
  // Alpha comes again when its password may already have moved to the keyring. Fields a file lacks
  // are kept, but choices it lacks are emptied.
  struct Step {
    int entry;
    FormChoices active;
  } steps[] = {
      {0, {"business", "partner", "ok-1"}},
      {1, {}},  // a profile without choices leaves none of the one before
      {0, {"business", "partner", "ok-1"}},
      {2, {"arts", "aff", ""}},
  };
  for (const Step& step : steps) {
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_THAT(Entries(*dialog), ElementsAre("Alpha", "Beta", "Nine"));
    dialog->profile_list().Select(step.entry);
    Click(dialog->ok_button());
    EXPECT_THAT(OpenDialogs(parent), IsEmpty());
    // The dialog is already closed here, but the password may still be on its way from the
    // keyring, so the state is waited for. Comparing inside the condition also keeps the password
    // out of a failure's output, where EXPECT_EQ would print it.
    EXPECT_TRUE(WaitUntil([&] { return state.ActiveChoices == step.active; }, 10))
        << "entry " << step.entry << ": category \"" << state.ActiveChoices.CategoryOption << "\"";
    RunFor(0.01);
  }
  // The password moves out of the file once the keyring has it, which may be
  // after the profile is active.
  const std::string moved_out = Bytes(Sample("Alpha"), {"business", "partner", ""});
  // The result of the wait is not used: if the file never changes, the comparison after it fails
  // and shows the difference.
  WaitUntil([&] { return ReadFile(Info() / "Alpha.txt") == moved_out; }, 10);
  EXPECT_EQ(ReadFile(Info() / "Alpha.txt"), moved_out);
  EXPECT_TRUE(InKeyring("Alpha") == "ok-1");
}

TEST_F(ProfileDialogsTest, TheFormChoiceBoxesAddEditAndKeepTheirTextLikeTheFields) {
  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  Click(dialog->add_button());
  ProfileEditorDialog* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // A new profile starts with all three choices empty, whatever profile is active.
  EXPECT_EQ(editor->TypedChoices(), FormChoices{});
  // The password box hides what it holds and offers the icon that shows it.
  GtkEditable* password_text =
      gtk_editable_get_delegate(GTK_EDITABLE(editor->password_entry().gobj()));
  // The password entry leaves its editing to an inner GtkText. Visibility is a property of that
  // widget, and the cast in the next check holds only if it is one.
  ASSERT_TRUE(GTK_IS_TEXT(password_text));
  EXPECT_FALSE(gtk_text_get_visibility(GTK_TEXT(password_text)));
  EXPECT_TRUE(editor->password_entry().get_show_peek_icon());

  // Add: the category and affiliate follow the seven fields in the file; the
  // password goes to the keyring.
  editor->title_entry().set_text("Cat");
  editor->category_entry().set_text("business");
  editor->affiliate_entry().set_text("partner");
  editor->password_entry().set_text("box-1");
  ASSERT_TRUE(PressOk(*editor));
  SiteProfile cat = Defaults();
  cat.Title = "Cat";
  EXPECT_EQ(ReadFile(Info() / "Cat.txt"), Bytes(cat, {"business", "partner", ""}));
  EXPECT_TRUE(InKeyring("Cat") == "box-1");

  // Edit: the boxes show values 8 and 9 and the keyring's password; a
  // changed one is written.
  Press(dialog->edit_button());
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->category_entry().get_text().raw(), "business");
  EXPECT_EQ(editor->affiliate_entry().get_text().raw(), "partner");
  EXPECT_TRUE(editor->password_entry().get_text().raw() == "box-1");
  // Emptying one box changes that choice alone: the category stays in the file and the password in
  // the keyring.
  editor->affiliate_entry().set_text("");
  ASSERT_TRUE(PressOk(*editor));
  EXPECT_EQ(ReadFile(Info() / "Cat.txt"), Bytes(cat, {"business", "", ""}));
  EXPECT_TRUE(InKeyring("Cat") == "box-1");

  // Choices that are not UTF-8 and hold line breaks: an edit without a change
  // writes nothing, and changing one choice keeps the bytes of the others.
  const FormChoices hostile{"caf\xe9", "two\r\nlines", "pa\"ss\xff"};
  // Put() does not write the password, so it is given to the keyring separately below. The edit
  // then finds the file and the keyring in agreement, as after a save.
  Put(cat, hostile);
  bool kept = false;
  // The callback writes to a local variable, so the test has to wait for the answer before it goes
  // on. It notes success only, and a refusal ends the test at the assertion.
  state.Passwords->Keep("Cat", hostile.Password, [&](const KeyringResult& r) { kept = r.Done(); });
  ASSERT_TRUE(WaitUntil([&] { return kept; }));
  const auto before = Snapshot();
  Press(dialog->edit_button());
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  // A box can show only valid text, yet an untouched one answers with the original bytes.
  // Comparing or saving what is shown would count as a change and lose them.
  EXPECT_TRUE(editor->TypedChoices() == hostile);
  ASSERT_TRUE(PressOk(*editor));
  EXPECT_EQ(Snapshot(), before);
  Press(dialog->edit_button());
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  editor->category_entry().set_text("travel");
  ASSERT_TRUE(PressOk(*editor));
  // Only the category was typed. The affiliate keeps its line break, and the password with its odd
  // byte is still the keyring's.
  EXPECT_EQ(ReadFile(Info() / "Cat.txt"), Bytes(cat, {"travel", hostile.AffOption, ""}));
  EXPECT_TRUE(InKeyring("Cat") == hostile.Password);

  // All three emptied: the file is the seven fields again, and the keyring
  // holds no password for it.
  Press(dialog->edit_button());
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  // The password box is of another class than the other two; Gtk::Editable is the base they share.
  for (Gtk::Editable* box : std::initializer_list<Gtk::Editable*>{
           &editor->category_entry(), &editor->affiliate_entry(), &editor->password_entry()}) {
    box->set_text("");
  }
  ASSERT_TRUE(PressOk(*editor));
  EXPECT_EQ(ReadFile(Info() / "Cat.txt"), Bytes(cat));
  // An empty password box removes the item. An item with an empty password would have a value here
  // and fail the check.
  EXPECT_FALSE(InKeyring("Cat").has_value());
  EXPECT_EQ(state.ActiveChoices, FormChoices{}) << "editing chooses nothing";
}

// Every file under `folder` that holds `secret`.
std::vector<std::string> FilesHolding(const fs::path& folder, const std::string& secret) {
  // The search is for the bytes anywhere in a file, at any depth, and a link to a regular file is
  // read through. The secret must not be empty, as every file contains an empty string.
  std::vector<std::string> holding;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && ReadFile(entry.path()).find(secret) != std::string::npos) {
      holding.push_back(entry.path().string());
    }
  }
  return holding;
}

TEST_F(ProfileDialogsTest, PasswordsLiveInTheKeyringThroughAddEditRenameAndDelete) {
  const fs::path program = testing::TestProgramFiles().folder;
  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);

  // Add.
  Press(dialog->add_button());
  ProfileEditorDialog* editor = Editor();
  ASSERT_NE(editor, nullptr);
  editor->title_entry().set_text("Road");
  editor->password_entry().set_text("road-pw-1");
  ASSERT_TRUE(PressOk(*editor));
  EXPECT_TRUE(InKeyring("Road") == "road-pw-1");
  // One item, not merely a password that can be found: a second item under the same name would
  // show up here.
  const auto items = testing::TestKeyring::Current().SearchFromOutside("Road");
  ASSERT_EQ(items.size(), 1u);
  // The label is what a person sees in a keyring manager, so it names the program and the profile.
  EXPECT_EQ(items[0].label, "Quillorn password for profile \u201cRoad\u201d");

  // Edit: a new password replaces the old one.
  Press(dialog->edit_button());
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->password_entry().get_text().raw() == "road-pw-1");
  editor->password_entry().set_text("road-pw-2");
  ASSERT_TRUE(PressOk(*editor));
  EXPECT_TRUE(InKeyring("Road") == "road-pw-2");
  // The new password replaced the old item. An added one would make two.
  EXPECT_EQ(testing::TestKeyring::Current().SearchFromOutside("Road").size(), 1u);

  // Rename: the password moves with the title.
  Press(dialog->edit_button());
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  // Only the title changes. The password box is not touched, so the password under the new title
  // has to come from the old one's item.
  editor->title_entry().set_text("Street");
  ASSERT_TRUE(PressOk(*editor));
  EXPECT_THAT(Entries(*dialog), ElementsAre("Street"));
  // The old item may go a little after the editor has closed, so its end is waited for.
  EXPECT_TRUE(WaitUntil([&] { return !InKeyring("Road").has_value(); }, 10));
  EXPECT_TRUE(InKeyring("Street") == "road-pw-2");

  // The password is in no file of the program folder.
  for (const char* secret : {"road-pw-1", "road-pw-2"}) {
    // Index 8 is the last character, "1" or "2": it tells which password was found without
    // printing it.
    EXPECT_THAT(FilesHolding(program, secret), IsEmpty()) << "password " << secret[8];
  }

  // Choosing it gives the password to the filler.
  dialog->profile_list().Select(0);
  // OK closes the list at once, and the password follows when the keyring answers, hence the wait
  // on the state below.
  Click(dialog->ok_button());
  EXPECT_TRUE(WaitUntil([&] { return state.ActiveChoices.Password == "road-pw-2"; }, 10));

  // Delete: the password goes with the profile.
  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // The keyring is asked before the entry goes, so this has to be Press(): after a bare click the
  // entry could still be there.
  Press(dialog->delete_button());
  EXPECT_THAT(Entries(*dialog), IsEmpty());
  EXPECT_FALSE(InKeyring("Street").has_value());
}

TEST_F(ProfileDialogsTest, EditMovesThePasswordOfAnEarlierVersionsFileToTheKeyringFirst) {
  const SiteProfile old = Sample("Old");
  WriteFile(Info() / "Old.txt", EarlierFile(old, {"arts", "", "old-pw"}));
  // The formatter leaves the password out, so the older file is longer by the 6 bytes of "old-pw".
  // This makes sure that the test begins with the password really in the file.
  ASSERT_EQ(ReadFile(Info() / "Old.txt").size(), Bytes(old, {"arts", "", "old-pw"}).size() + 6);
  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  Press(dialog->edit_button());
  ProfileEditorDialog* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // By the time the editor shows it, the keyring has it and the file not.
  EXPECT_TRUE(editor->password_entry().get_text().raw() == "old-pw");
  EXPECT_TRUE(InKeyring("Old") == "old-pw");
  // Only the password has left the file; the category is still there.
  EXPECT_EQ(ReadFile(Info() / "Old.txt"), Bytes(old, {"arts", "", ""}));
  // OK without a change must not undo the move, neither by writing the password back to the file
  // nor by clearing it from the keyring.
  ASSERT_TRUE(PressOk(*editor));
  EXPECT_EQ(ReadFile(Info() / "Old.txt"), Bytes(old, {"arts", "", ""}));
  EXPECT_TRUE(InKeyring("Old") == "old-pw");
}

TEST_F(ProfileDialogsTest, APasswordMovesOutOfALinkedFileAndTheFileItLeadsToKeepsNoCopy) {
  // The profile's file is a link into a synced folder; choosing the profile,
  // or editing it, moves the password.
  testing::TempFolder synced;
  for (const std::string name : {"Chosen", "Edited"}) {
    SCOPED_TRACE(name);
    const SiteProfile profile = Sample(name);
    const std::string password = name + "-link-pw";
    // The file with the password lies outside the program folder, and the profile folder has only
    // the link to it.
    WriteFile(synced / (name + ".txt"), EarlierFile(profile, {"arts", "", password}));
    fs::create_symlink(synced / (name + ".txt"), Info() / (name + ".txt"));
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The folder is not reset between the rounds: in the second one "Chosen" is still listed
    // before "Edited", which makes "Edited" entry 1.
    dialog->profile_list().Select(name == "Chosen" ? 0 : 1);
    if (name == "Chosen") {
      Click(dialog->ok_button());
    } else {
      Press(dialog->edit_button());
      ASSERT_NE(Editor(), nullptr);
      EXPECT_TRUE(Editor()->password_entry().get_text().raw() == password);
    }
    // After choosing, the move goes on while the dialog is already closed. The test waits for the
    // keyring first and then for the file.
    EXPECT_TRUE(WaitUntil([&] { return InKeyring(name) == password; }, 10));
    EXPECT_TRUE(WaitUntil(
        [&] {
          return ReadFile(synced / (name + ".txt")) == Bytes(profile, {"arts", "", ""});
        },
        10));
    // The link has to survive the rewriting. A new file put in its place would leave the linked
    // one, password and all, in the synced folder.
    EXPECT_TRUE(fs::is_symlink(Info() / (name + ".txt")));
    // This covers the whole folder, so a temporary or backup copy left beside the file would be
    // found too.
    EXPECT_THAT(FilesHolding(synced.path(), password), IsEmpty());
    EXPECT_THAT(FilesHolding(testing::TestProgramFiles().folder, password), IsEmpty());
    // Only the round that edits has an editor open; choosing has closed the list by now.
    if (Editor() != nullptr) {
      // Saving a change writes through the link as well.
      Editor()->description_view().get_buffer()->set_text("changed");
      ASSERT_TRUE(PressOk(*Editor()));
      EXPECT_TRUE(fs::is_symlink(Info() / (name + ".txt")));
      SiteProfile changed = profile;
      changed.Description = "changed";
      EXPECT_EQ(ReadFile(synced / (name + ".txt")), Bytes(changed, {"arts", "", ""}));
    }
    for (Gtk::Window* open : OpenDialogs(parent)) open->close();
    RunFor(0.01);
  }
}

TEST_F(ProfileDialogsTest, AddWritesTheTypedProfileAndSelectsTheLastEntry) {
  // Each Add gives the list one more entry, while the folder has one file for a title. Adding
  // "Beta" again therefore shows Beta, Beta, Gamma over two files. Line breaks typed as "\n" are
  // expected in the file as "\r\n".
  struct Case {
    const char* what;
    std::function<void(ProfileEditorDialog&)>
        type;  // what the user types; nothing for the defaults
    std::string file;
    SiteProfile written;
    std::vector<std::string> entries;
  } cases[] = {
      {"all defaults", [](ProfileEditorDialog&) {}, ".txt", Defaults(), {"", "Beta", "Gamma"}},
      {"the title of another profile",
       [](ProfileEditorDialog& e) {
         e.title_entry().set_text("Beta");
         e.description_view().get_buffer()->set_text("new\ntext");
       },
       "Beta.txt",
       {"Beta", "http://", "new\r\ntext", "", "", "", "http://"},
       {"Beta", "Beta", "Gamma"}},
      {"a title that sorts last",
       [](ProfileEditorDialog& e) {
         e.title_entry().set_text("zulu");
         e.url_entry().set_text("http://zulu.example");
         e.keywords_view().get_buffer()->set_text("a\nb");
         e.owner_name_entry().set_text("Zed");
         e.owner_email_entry().set_text("zed@mail.example");
         e.reciprocal_url_entry().set_text("http://zulu.example/links");
       },
       "zulu.txt",
       {"zulu", "http://zulu.example", "", "a\r\nb", "Zed", "zed@mail.example",
        "http://zulu.example/links"},
       {"Beta", "Gamma", "zulu"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ResetProgramFolder({}, "");
    Put(Sample("Beta"));
    Put(Sample("Gamma"));
    // Gamma is active and so preselected. The editor must still open with the defaults, and adding
    // must leave this profile active.
    state.ActiveProfile = Sample("Gamma");
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(dialog->add_button());
    // The mode is set by the button, before anything is saved.
    EXPECT_EQ(state.ProfileMode, profile_mode::kAdd);
    ProfileEditorDialog* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Typed(), Defaults());
    c.type(*editor);
    ASSERT_TRUE(PressOk(*editor));

    EXPECT_EQ(ReadFile(Info() / c.file), Bytes(c.written));
    // Adding a second "Beta" replaces that file, so two remain; the other cases add one to the two
    // that were there.
    EXPECT_EQ(Snapshot().size(), c.file == "Beta.txt" ? 2u : 3u);
    EXPECT_THAT(Entries(*dialog), ElementsAreArray(c.entries));
    EXPECT_EQ(dialog->profile_list().Selected(), 2);  // the last entry, new or not
    // Saving a profile does not choose it: that takes OK in the list.
    EXPECT_EQ(state.ActiveProfile, Sample("Gamma"));
    dialog->close();
    RunFor(0.01);
  }
}

TEST_F(ProfileDialogsTest, EditReplacesTheEditedProfileWithTheTypedOne) {
  // What decides is the typed title. The file of the old title goes and the file of the new one is
  // written, over another profile if need be. With "Alpha" typed for Beta, two files remain while
  // the list still has three entries.
  struct Case {
    std::string title;
    std::map<std::string, std::string> files;  // after OK; "*" for the typed profile
    std::vector<std::string> entries;
  } cases[] = {
      {"Beta",
       {{"Alpha.txt", "Alpha"}, {"Beta.txt", "*"}, {"Gamma.txt", "Gamma"}},
       {"Alpha", "Beta", "Gamma"}},
      {"Delta",
       {{"Alpha.txt", "Alpha"}, {"Delta.txt", "*"}, {"Gamma.txt", "Gamma"}},
       {"Alpha", "Delta", "Gamma"}},
      // Another profile's title: that profile's file is replaced.
      {"Alpha", {{"Alpha.txt", "*"}, {"Gamma.txt", "Gamma"}}, {"Alpha", "Alpha", "Gamma"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    testing::ResetProgramFolder({}, "");
    for (const char* title : {"Alpha", "Beta", "Gamma"}) Put(Sample(title));
    state.ActiveProfile = Sample("Beta");
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->profile_list().Selected(), 1);  // Beta, the active one
    Press(dialog->edit_button());
    EXPECT_EQ(state.ProfileMode, profile_mode::kEdit);
    ProfileEditorDialog* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Typed(), Sample("Beta"));
    // Starts from the profile being edited, so the expected file also shows that the fields nobody
    // touched were carried over.
    SiteProfile typed = Sample("Beta");
    typed.Title = c.title;
    typed.Url = "http://changed.example";
    editor->title_entry().set_text(typed.Title);
    editor->url_entry().set_text(typed.Url);
    ASSERT_TRUE(PressOk(*editor));

    std::map<std::string, std::string> expected;
    for (const auto& [file, source] : c.files) {
      // "*" gives the typed profile, any other name that profile as it was put there.
      expected[file] = source == "*" ? Bytes(typed) : Bytes(Sample(source));
    }
    // The whole folder is compared, so a file left under the old title fails here as well as a
    // damaged neighbour.
    EXPECT_EQ(Snapshot(), expected);
    EXPECT_THAT(Entries(*dialog), ElementsAreArray(c.entries));
    // After a change the last entry is selected, not the edited one: "Delta" is entry 1, the
    // selection 2.
    EXPECT_EQ(dialog->profile_list().Selected(), 2);
    EXPECT_EQ(state.ActiveProfile, Sample("Beta")) << "editing leaves the active profile alone";
    dialog->close();
    RunFor(0.01);
  }
}

TEST_F(ProfileDialogsTest, AnEditWithoutAChangeKeepsTheEntryOfAFileNamedApartFromItsTitle) {
  // A copy made by hand: the file "Kiosk copy.txt" holds the title "Kiosk".
  WriteFile(Info() / "Kiosk copy.txt", Bytes(Sample("Kiosk")));
  bool kept = false;
  // The password is kept under the name of the file, not under the title in it; the editor has to
  // look it up the same way.
  state.Passwords->Keep("Kiosk copy", "copy-pw", [&](const KeyringResult&) { kept = true; });
  ASSERT_TRUE(WaitUntil([&] { return kept; }, 10));
  const auto before = Snapshot();
  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ASSERT_THAT(Entries(*dialog), ElementsAre("Kiosk copy"));
  Press(dialog->edit_button());
  ProfileEditorDialog* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Typed(), Sample("Kiosk"));
  EXPECT_TRUE(editor->password_entry().get_text().raw() == "copy-pw");
  ASSERT_TRUE(PressOk(*editor));

  // Saving by title would have written "Kiosk.txt" and removed the copy. Without a change neither
  // may happen.
  EXPECT_EQ(Snapshot(), before);
  EXPECT_THAT(Entries(*dialog), ElementsAre("Kiosk copy"));
  EXPECT_EQ(dialog->profile_list().Selected(), 0);
  EXPECT_TRUE(InKeyring("Kiosk copy") == "copy-pw");
  // The password was not moved or copied to the title's name either.
  EXPECT_FALSE(InKeyring("Kiosk").has_value());

  // The entry still names a file: choosing it takes that file's profile.
  Click(dialog->ok_button());
  EXPECT_THAT(OpenDialogs(parent), IsEmpty());
  // The title is the one in the file, while the password just below is found by the entry's name.
  EXPECT_EQ(state.ActiveProfile, Sample("Kiosk"));
  EXPECT_TRUE(WaitUntil([&] { return state.ActiveChoices.Password == "copy-pw"; }, 10));
}

TEST_F(ProfileDialogsTest, OkOnAProfileWhoseFileGivesNoValuesSaysSoAndTheListStays) {
  struct Case {
    std::string name;
    std::string reason;
  } cases[] = {
      {"Gone", "no longer in the profile folder"},  // removed since the list was shown
      {"Empty", "could not be read, or holds no values"},
      {"Prose", "could not be read, or holds no values"},  // no brace in it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ResetProgramFolder({}, "");
    Put(Sample("Alpha"));
    // "Gone" gets a file too, so that it is listed; it is removed further down. The empty files
    // give no value because nothing is in them, "Prose" because no brace marks one.
    WriteFile(Info() / (c.name + ".txt"), c.name == "Prose" ? "just some text\r\n" : "");
    // A profile, its choices and the flag are set beforehand, to show that a choice that fails
    // leaves all three as they were.
    state.ActiveProfile = Sample("Before");
    state.ActiveChoices = {"arts", "", "before-pw"};
    state.ProfileChosen = true;
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_THAT(Entries(*dialog), ElementsAre("Alpha", c.name));
    dialog->profile_list().Select(1);
    // Removed between listing and OK, so the file has to be looked for at the moment of choosing.
    // The reason given is another one than for a file that is there but empty.
    if (c.name == "Gone") fs::remove(Info() / "Gone.txt");

    Click(dialog->ok_button());
    // No wait is needed: the message is open by the time the click returns.
    auto open = OpenDialogs(parent);
    ASSERT_EQ(open.size(), 2u);  // the list, and the message over it
    EXPECT_EQ(open[0], dialog);
    auto* message = dynamic_cast<Gtk::MessageDialog*>(open[1]);
    ASSERT_NE(message, nullptr);
    EXPECT_THAT(message->property_text().get_value().raw(), HasSubstr("\"" + c.name + "\""));
    EXPECT_THAT(message->property_secondary_text().get_value().raw(), HasSubstr(c.reason));
    EXPECT_EQ(state.ActiveProfile, Sample("Before"));
    EXPECT_EQ(state.ActiveChoices, (FormChoices{"arts", "", "before-pw"}));
    EXPECT_TRUE(state.ProfileChosen);

    // Told why, the user chooses another profile.
    message->response(Gtk::ResponseType::OK);
    RunFor(0.01);
    // The list is still usable after the message, and choosing a good profile replaces the old one
    // as usual.
    dialog->profile_list().Select(0);
    Click(dialog->ok_button());
    EXPECT_THAT(OpenDialogs(parent), IsEmpty());
    EXPECT_EQ(state.ActiveProfile, Sample("Alpha"));
    RunFor(0.01);
  }
}

TEST_F(ProfileDialogsTest, MultiLineValuesSurviveEditAndOkByteForByte) {
  SiteProfile profile = Sample("Two");
  profile.Description = "line one\r\nline two";
  // Quotes inside a value, an empty line and a line break at the very end are the places where
  // unwrapping and wrapping again could lose or add bytes.
  profile.Keywords = "a \"quoted\" word\r\n\r\nlast\r\n";
  Put(profile);
  const std::string before = ReadFile(Info() / "Two.txt");
  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  Press(dialog->edit_button());
  ProfileEditorDialog* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // The box shows "\n" where the file has "\r\n". Saving has to put the "\r\n" back, or count the
  // text as unchanged.
  EXPECT_EQ(Text(editor->description_view()), "line one\nline two");
  EXPECT_EQ(Text(editor->keywords_view()), "a \"quoted\" word\n\nlast\n");
  ASSERT_TRUE(PressOk(*editor));
  EXPECT_EQ(ReadFile(Info() / "Two.txt"), before);
}

TEST_F(ProfileDialogsTest, EditKeepsTheDefaultsWhereTheFileHasNoUsableValue) {
  // Title only; the second value is an empty line, too short to unwrap.
  WriteFile(Info() / "Short.txt", "\"{\"\r\n\"Short\"\r\n\"}\"\r\n\"{\"\r\n\r\n\"}\"\r\n");
  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  Press(dialog->edit_button());
  ProfileEditorDialog* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // A field without a usable value shows the editor's default here. Choosing the profile from the
  // list would instead leave the field as it was in the active profile.
  EXPECT_EQ(editor->Typed(), (SiteProfile{"Short", "http://", "", "", "", "", "http://"}));
}

TEST_F(ProfileDialogsTest, CancelOrTheCloseBoxAfterEditWritesNothing) {
  // Both ways out have to give the same result, so the close box must not be taken for OK.
  for (bool close_box : {false, true}) {
    testing::ResetProgramFolder({}, "");
    SiteProfile profile = Sample("Beta");
    profile.Description = "two\r\nlines";
    Put(profile);
    Put(Sample("Gamma"));
    const auto before = Snapshot();
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Press(dialog->edit_button());
    ProfileEditorDialog* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // A title, a text view and an entry are changed, so a save would show as a new file name and
    // as changed contents.
    editor->title_entry().set_text("Renamed");
    editor->description_view().get_buffer()->set_text("changed");
    editor->reciprocal_url_entry().set_text("");
    if (close_box) {
      editor->close();
    } else {
      Click(editor->cancel_button());
    }
    RunFor(0.01);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_THAT(Entries(*dialog), ElementsAre("Beta", "Gamma"));
    EXPECT_EQ(dialog->profile_list().Selected(), 0);
    // Edit set the mode when it was pressed, and leaving the editor does not take it back.
    EXPECT_EQ(state.ProfileMode, profile_mode::kEdit);
    dialog->close();
    RunFor(0.01);
  }
}

TEST_F(ProfileDialogsTest, AFailedWriteIsReportedAndChangesNothingAndTheInputStays) {
  // Tests run as root, which writes into read-only folders all the same: the
  // folder is made unwritable by a regular file in its place, or by its
  // absence.
  enum class Folder { kAsItIs, kAFileInstead, kMissing };
  // The first member tells an edit of Beta from an add. The cases fail for two kinds of reason: a
  // title that cannot be a file name, or a folder that cannot take the file.
  struct Case {
    bool edit;
    std::string title;
    Folder folder;
    std::string reason;
  } cases[] = {
      {false, "a/b", Folder::kAsItIs, "cannot contain \"/\" or \"\\\""},
      {false, "a\\b", Folder::kAsItIs, "cannot contain \"/\" or \"\\\""},
      {false, "New", Folder::kAFileInstead, "folder"},
      {false, "Beta", Folder::kAFileInstead, "folder"},
      {true, "Beta/2", Folder::kAsItIs, "cannot contain \"/\" or \"\\\""},
      {true, "Beta", Folder::kAFileInstead, "folder"},
      {true, "Beta", Folder::kMissing, "folder is missing"},
  };
  // Beside the profile folder, so that moving it there and back is a plain rename within one
  // parent folder.
  const fs::path saved = Info().string() + ".saved";
  for (const Case& c : cases) {
    SCOPED_TRACE((c.edit ? "edit " : "add ") + c.title);
    testing::ResetProgramFolder({}, "");
    Put(Sample("Alpha"));
    Put(Sample("Beta"));
    // Beta's password is in the keyring, as the program keeps it. An edit
    // types another; an add types none, which would clear the password of an
    // existing profile of that title.
    ASSERT_TRUE(testing::TestKeyring::Current().StoreFromOutside(
        {"xdg:schema", "org.quillorn.Quillorn.ProfilePassword", "application",
         "org.quillorn.Quillorn", "profile", "Beta", "folder",
         testing::TestProgramFiles().folder.string()},
        "Beta", "beta-pw"));
    const std::string typed_password = c.edit ? "typed-pw" : "";
    // What the keyring has under the typed title before the save: "beta-pw" where the title is
    // "Beta". Comparing with it later covers titles with an item and titles without.
    const std::optional<std::string> title_password = InKeyring(c.title);
    const auto before = Snapshot();
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->profile_list().Select(1);
    Press(c.edit ? dialog->edit_button() : dialog->add_button());
    ProfileEditorDialog* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->title_entry().set_text(c.title);
    editor->description_view().get_buffer()->set_text("typed\ntext");
    editor->password_entry().set_text(typed_password);
    // The folder is moved away only now, with the list filled and the editor open, so nothing but
    // the save meets the failure.
    if (c.folder != Folder::kAsItIs) fs::rename(Info(), saved);
    if (c.folder == Folder::kAFileInstead) WriteFile(Info(), "not a folder");

    Press(editor->ok_button());
    auto open = OpenDialogs(parent);
    ASSERT_EQ(open.size(), 3u);  // the list, the editor, the message over it
    EXPECT_EQ(open[1], editor);
    auto* message = dynamic_cast<Gtk::MessageDialog*>(open[2]);
    ASSERT_NE(message, nullptr);
    EXPECT_THAT(message->property_text().get_value().raw(), HasSubstr("\"" + c.title + "\""));
    EXPECT_THAT(message->property_secondary_text().get_value().raw(), HasSubstr(c.reason));
    // The input has to be intact, as the user saves it again further down after changing the title
    // alone.
    EXPECT_EQ(editor->title_entry().get_text().raw(), c.title);
    EXPECT_EQ(Text(editor->description_view()), "typed\ntext");
    EXPECT_THAT(Entries(*dialog), ElementsAre("Alpha", "Beta"));
    EXPECT_EQ(dialog->profile_list().Selected(), 1);
    // The file in the folder's place has to go first, as a folder cannot be renamed onto a regular
    // file. Only then can the snapshot be compared with the one from before.
    if (c.folder == Folder::kAFileInstead) fs::remove(Info());
    if (c.folder != Folder::kAsItIs) fs::rename(saved, Info());
    EXPECT_EQ(Snapshot(), before);
    // Nothing was saved, and the keyring is as it was.
    EXPECT_TRUE(InKeyring("Beta") == "beta-pw");
    EXPECT_TRUE(InKeyring(c.title) == title_password);

    // Told why, the user corrects the title and saves.
    message->response(Gtk::ResponseType::OK);
    RunFor(0.01);
    editor->title_entry().set_text("Fixed");
    ASSERT_TRUE(PressOk(*editor));
    // The edit turns Beta into Fixed, which leaves two entries; the add puts a third beside the
    // other two.
    const std::vector<std::string> entries =
        c.edit ? std::vector<std::string>{"Alpha", "Fixed"}
               : std::vector<std::string>{"Alpha", "Beta", "Fixed"};
    EXPECT_EQ(Entries(*dialog), entries);
    EXPECT_EQ(Snapshot().count("Beta.txt"), c.edit ? 0u : 1u);
    // An edit keeps Beta's values in the boxes nobody typed in, and an add has the defaults there.
    SiteProfile typed = c.edit ? Sample("Beta") : Defaults();
    typed.Title = "Fixed";
    typed.Description = "typed\r\ntext";
    EXPECT_EQ(ReadFile(Info() / "Fixed.txt"), Bytes(typed));
    EXPECT_TRUE(InKeyring("Fixed") ==
                (c.edit ? std::optional<std::string>("typed-pw") : std::nullopt));
    // An edit takes the password away from the old title, perhaps after the editor has closed. An
    // add leaves Beta's password alone.
    EXPECT_TRUE(WaitUntil(
        [&] {
          return InKeyring("Beta") ==
                 (c.edit ? std::nullopt : std::optional<std::string>("beta-pw"));
        },
        10));
    dialog->close();
    RunFor(0.01);
  }
}

TEST_F(ProfileDialogsTest, ABraceInABoxTheFileKeepsIsRefusedBeforeAnythingChanges) {
  // Each case has what is typed, the boxes the message must name, and how the user mends it. Two
  // boxes together and one alone also check the wording, "The boxes ... hold" against "The box ...
  // holds".
  struct Case {
    bool edit;
    std::function<void(ProfileEditorDialog&)> type;  // what the user types, braces included
    std::string boxes;                               // the message names them
    std::function<void(ProfileEditorDialog&)> mend;  // the braces taken out
  } cases[] = {
      {false,
       [](ProfileEditorDialog& e) {
         e.title_entry().set_text("{Shop}");
         e.owner_email_entry().set_text("ann@shop}.example");
       },
       "The boxes \"Title\" and \"Your Email\" hold a brace",
       [](ProfileEditorDialog& e) {
         e.title_entry().set_text("Shop");
         e.owner_email_entry().set_text("ann@shop.example");
       }},
      {true,
       [](ProfileEditorDialog& e) {
         e.description_view().get_buffer()->set_text("line one\na } in line two");
         e.category_entry().set_text("{arts}");
       },
       "The boxes \"Description\" and \"Category\" hold a brace",
       [](ProfileEditorDialog& e) {
         e.description_view().get_buffer()->set_text("line one\nline two");
         e.category_entry().set_text("arts");
       }},
      {true, [](ProfileEditorDialog& e) { e.affiliate_entry().set_text("}"); },
       "The box \"Affiliate\" holds a brace",
       [](ProfileEditorDialog& e) { e.affiliate_entry().set_text("aff"); }},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxes);
    testing::ResetProgramFolder({}, "");
    Put(Sample("Beta"));
    // A new password for each round, "pw{1}", "pw{2}" and so on, so that one left from an earlier
    // round cannot pass for this round's.
    const std::string password = "pw{" + std::to_string(++round) + "}";
    const auto before = Snapshot();
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Press(c.edit ? dialog->edit_button() : dialog->add_button());
    ProfileEditorDialog* editor = Editor();
    ASSERT_NE(editor, nullptr);
    c.type(*editor);
    // A brace in the password is no matter: the keyring keeps it, not the file.
    editor->password_entry().set_text(password);
    // Taken before OK, so that the check after the refusal compares with what really stood in the
    // boxes, braces included.
    const SiteProfile typed = editor->Typed();
    const FormChoices typed_choices = editor->TypedChoices();
    // The keyring is compared with its own earlier state, as an item under one of these names need
    // not be this round's.
    const std::optional<std::string> kept[] = {InKeyring(typed.Title), InKeyring("Beta")};

    Press(editor->ok_button());
    auto open = OpenDialogs(parent);
    ASSERT_EQ(open.size(), 3u);  // the list, the editor, the message over it
    EXPECT_EQ(open[1], editor);
    auto* message = dynamic_cast<Gtk::MessageDialog*>(open[2]);
    ASSERT_NE(message, nullptr);
    EXPECT_THAT(message->property_text().get_value().raw(), HasSubstr("could not be saved"));
    EXPECT_THAT(message->property_secondary_text().get_value().raw(), HasSubstr(c.boxes));
    EXPECT_EQ(editor->Typed(), typed);
    EXPECT_EQ(editor->TypedChoices(), typed_choices);
    EXPECT_EQ(Snapshot(), before);
    // The refused add gave the list no entry either.
    EXPECT_THAT(Entries(*dialog), ElementsAre("Beta"));
    EXPECT_TRUE(InKeyring(typed.Title) == kept[0] && InKeyring("Beta") == kept[1])
        << "the keyring was changed";

    // Told why, the user takes the braces out and saves; the password keeps its.
    message->response(Gtk::ResponseType::OK);
    RunFor(0.01);
    c.mend(*editor);
    // Read while the editor is still open: once OK succeeds it closes.
    const SiteProfile saved = editor->Typed();
    ASSERT_TRUE(PressOk(*editor));
    // Braces mark where a value begins and ends in the file, so reading it back is the real test.
    // The values go into an empty profile, where one that was lost would show as an empty field.
    const RawProfileValues raw = ReadProfileFile(Info(), saved.Title);
    SiteProfile read;
    ApplyRawValues(raw, read);
    EXPECT_EQ(read, saved);
    // This password still has its braces: the rule holds for boxes that are written to the file
    // only.
    EXPECT_TRUE(InKeyring(saved.Title) == password);
    dialog->close();
    RunFor(0.01);
  }
}

TEST_F(ProfileDialogsTest, HostileProfileFilesOpenAndChooseWithoutHarm) {
  // A value of 100,000 lines, a file of braces only, and bytes that are not UTF-8.
  std::string huge = "\"{\"\r\n\"";
  // The value runs over 100,000 lines, all inside one pair of braces, so reading it must not
  // depend on a value being short.
  for (int i = 0; i < 100000; ++i) huge += "line " + std::to_string(i) + "\r\n";
  huge += "end\"\r\n\"}\"\r\n";
  WriteFile(Info() / "Huge.txt", huge);
  std::string braces;
  // Even rounds write an opening brace and odd ones a closing brace: 2,500 pairs with nothing
  // between them, and none in quotes.
  for (int i = 0; i < 5000; ++i) braces += i % 2 ? "}\r\n" : "{\r\n";
  WriteFile(Info() / "Braces.txt", braces);
  // The byte that is not UTF-8 is in the file's name as well as in its fields.
  WriteFile(Info() / "Caf\xe9.txt", FormatProfileFile(Sample("Caf\xe9")));
  const auto before = Snapshot();

  for (const char* name : {"Huge", "Braces", "Caf\xe9"}) {
    ProfileListDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // All three files are listed, also the one with the odd name, which the search by name below
    // depends on.
    ASSERT_EQ(dialog->profile_list().Count(), 3);
    int index = 0;
    while (dialog->profile_list().Text(index) != name) ++index;
    dialog->profile_list().Select(index);
    Press(dialog->edit_button());  // Edit...
    ProfileEditorDialog* editor = Editor();
    // The editor opens for each of them, even where the file has no sensible value to show.
    ASSERT_NE(editor, nullptr) << name;
    Click(editor->cancel_button());  // Cancel
    RunFor(0.01);
    Click(dialog->ok_button());  // OK: the profile becomes the active one
    RunFor(0.01);
    EXPECT_TRUE(OpenDialogs(parent).empty());
  }
  EXPECT_EQ(state.ActiveProfile.Title, "Caf\xe9");  // the bytes as the file holds them
  // Opening, cancelling and choosing only read: not one file was rewritten or tidied.
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ProfileDialogsTest, EditAndOkKeepTheBytesOfAProfileThatIsNotUtf8) {
  const SiteProfile latin1 = Sample("Caf\xe9");  // every field holds the Latin-1 byte
  Put(latin1);
  Put(Sample("Other"));
  const auto before = Snapshot();
  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->profile_list().Select(0);
  ASSERT_EQ(dialog->profile_list().Text(0), "Caf\xe9");

  // Nothing changed: not a byte of the folder changes.
  Press(dialog->edit_button());
  ProfileEditorDialog* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // The box shows the replacement character for the byte. Saving what is shown would put that
  // character's three bytes in the file and in its name, which would look like a rename.
  EXPECT_EQ(editor->title_entry().get_text().raw(), "Caf\uFFFD");  // shown made valid
  ASSERT_TRUE(PressOk(*editor));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_THAT(Entries(*dialog), ElementsAre("Caf\xe9", "Other"));

  // One field changed: it takes what was typed, the others keep their bytes,
  // and the title still names the same file.
  dialog->profile_list().Select(0);
  Press(dialog->edit_button());
  editor = Editor();
  ASSERT_NE(editor, nullptr);
  editor->url_entry().set_text("http://new.example");
  ASSERT_TRUE(PressOk(*editor));
  SiteProfile expected = latin1;
  expected.Url = "http://new.example";
  // One file differs from the start, and under the same name. The title was not typed in, so it
  // still counts as unchanged although the box shows something else.
  auto after = before;
  after["Caf\xe9.txt"] = Bytes(expected);
  EXPECT_EQ(Snapshot(), after);
  EXPECT_THAT(Entries(*dialog), ElementsAre("Caf\xe9", "Other"));
}

// A keyring that finds no password and refuses every change.
class RefusingKeyring final : public PasswordStore {
 public:
  // Each answer comes from an idle callback, after the call has returned, as a real keyring's
  // would; a dialog is therefore busy in between. The callback is captured by copy, because the
  // parameter is gone by then.
  void Store(const std::string&, const std::string&, Done done) override { Refuse(done); }
  void Lookup(const std::string&, Found found) override {
    // An empty password with a result that names no refusal: a lookup works here, and only changes
    // fail.
    Glib::signal_idle().connect_once([found] { found({}, std::nullopt); });
  }
  void Clear(const std::string&, Done done) override { Refuse(done); }

 private:
  // Shared by Store() and Clear(). The text given as the reason has to reach the user, and the
  // test looks for it in the message.
  static void Refuse(Done done) {
    Glib::signal_idle().connect_once([done] {
      done({KeyringAnswer::kRefused, "The keyring is read-only."});
    });
  }
};

TEST_F(ProfileDialogsTest, AKeyringThatRefusesIsToldAndNothingChanges) {
  // Takes the place of the store from SetUp() and has to come before Open(), so that the dialog
  // works with it.
  state.Passwords = std::make_shared<ProfilePasswords>(std::make_unique<RefusingKeyring>());
  Put(Sample("Alpha"));
  Put(Sample("Beta"));
  const auto before = Snapshot();
  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->profile_list().Select(0);
  // Finds the message by the window it lies over instead of by position, as it is over the editor
  // the first time and over the list the second.
  auto message_over = [&](Gtk::Window& owner) -> Gtk::MessageDialog* {
    for (Gtk::Window* open : OpenDialogs(parent)) {
      if (open->get_transient_for() == &owner) return dynamic_cast<Gtk::MessageDialog*>(open);
    }
    return nullptr;
  };

  // Renaming moves the password: refused, the editor stays with the input.
  Press(dialog->edit_button());
  ProfileEditorDialog* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // There is no password for Alpha, but the new title still calls for a change in the keyring. Its
  // refusal stops the save before a file is written or removed.
  editor->title_entry().set_text("Gamma");
  Press(editor->ok_button());
  Gtk::MessageDialog* message = message_over(*editor);
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(message->property_secondary_text().get_value().raw(), HasSubstr("read-only"));
  EXPECT_EQ(editor->title_entry().get_text().raw(), "Gamma");
  EXPECT_EQ(Snapshot(), before);
  EXPECT_THAT(Entries(*dialog), ElementsAre("Alpha", "Beta"));
  message->response(Gtk::ResponseType::OK);
  // The editor is still open after the refusal and has to be closed before the list's own Delete
  // is tried.
  Click(editor->cancel_button());
  RunFor(0.01);

  // Deleting removes the password first: refused, nothing is deleted.
  Press(dialog->delete_button());
  message = message_over(*dialog);
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(message->property_text().get_value().raw(), HasSubstr("\"Alpha\""));
  // The message has to say that nothing was deleted; the next two checks hold it to that, for the
  // folder and for the list.
  EXPECT_THAT(message->property_secondary_text().get_value().raw(), HasSubstr("Nothing"));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_THAT(Entries(*dialog), ElementsAre("Alpha", "Beta"));
  message->response(Gtk::ResponseType::OK);
  RunFor(0.01);
}

// Runs `step` as another user than root, in a profile folder where anyone may
// add files but only a file's owner may remove it: the profiles put there by
// the test (root's) cannot be removed, new ones can be written.
void AsAnotherUserInAStickyFolder(const std::function<void()>& step) {
  // The other user needs search permission on every folder on the way to this one. The walk goes
  // upward and stops at the system's temporary folder, which is left as it is.
  for (fs::path p = Info(); p != p.root_path(); p = p.parent_path()) {
    if (p == fs::temp_directory_path()) break;
    fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  }
  // The sticky bit is what separates the two rights: everyone may add a file, but one that belongs
  // to root stays when another user tries to remove it.
  fs::permissions(Info(), fs::perms::all | fs::perms::sticky_bit);
  // Only the effective user changes. The real one is still root, which is what allows the way back
  // after the step; the rest of the test needs root's rights again.
  ASSERT_EQ(seteuid(65534), 0);
  step();
  ASSERT_EQ(seteuid(0), 0);
  fs::permissions(Info(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

TEST_F(ProfileDialogsTest, AProfileWhoseFileCannotBeRemovedKeepsItsEntryAndTheUserIsTold) {
  // Without root the switch of user would fail, and a test run by the files' owner could remove
  // them anyway.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  Put(Sample("Alpha"));
  Put(Sample("Beta"));
  const auto before = Snapshot();
  ProfileListDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->profile_list().Select(1);

  // "Delete": the file stays, so does its entry, and a message says why.
  AsAnotherUserInAStickyFolder([&] { Press(dialog->delete_button()); });
  auto open = OpenDialogs(parent);
  ASSERT_EQ(open.size(), 2u);
  auto* message = dynamic_cast<Gtk::MessageDialog*>(open[1]);
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(message->property_text().get_value().raw(), HasSubstr("\"Beta\""));
  // This is the system's own wording for the error, passed on to the user as the reason.
  EXPECT_THAT(message->property_secondary_text().get_value().raw(), HasSubstr("not permitted"));
  EXPECT_THAT(Entries(*dialog), ElementsAre("Alpha", "Beta"));
  // The entry stays selected, so the edit below is of Beta.
  EXPECT_EQ(dialog->profile_list().Selected(), 1);
  EXPECT_EQ(Snapshot(), before);
  message->response(Gtk::ResponseType::OK);
  RunFor(0.01);

  // The editor saves under a new title, but the old file cannot go: both stay
  // listed, and the user is told.
  Press(dialog->edit_button());
  ProfileEditorDialog* editor = Editor();
  ASSERT_NE(editor, nullptr);
  editor->title_entry().set_text("Gamma");
  AsAnotherUserInAStickyFolder([&] { Press(editor->ok_button()); });
  open = OpenDialogs(parent);
  ASSERT_EQ(open.size(), 2u);  // the editor closed; the message is over the list
  message = dynamic_cast<Gtk::MessageDialog*>(open[1]);
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(message->property_text().get_value().raw(), HasSubstr("\"Beta\""));
  EXPECT_THAT(message->property_secondary_text().get_value().raw(), HasSubstr("\"Gamma\""));
  // Two files now have Beta's values, and the list shows both instead of hiding the one that
  // should have gone.
  EXPECT_THAT(Entries(*dialog), ElementsAre("Alpha", "Beta", "Gamma"));
  SiteProfile gamma = Sample("Beta");
  // Apart from the title the new file is Beta's copy, and nothing of the old file has changed.
  gamma.Title = "Gamma";
  auto after = before;
  after["Gamma.txt"] = Bytes(gamma);
  EXPECT_EQ(Snapshot(), after);
}

TEST(ProfileDialogsFromTheMainWindow, SelectOpensTheListOverTheMainWindow) {
  testing::ResetProgramFolder({}, "");
  Put(Sample("Beta"));
  ProgramState state;
  // Like the state, declared before the window that gets it, so it is still there when the window
  // goes.
  std::ostringstream diagnostics;
  auto window = std::make_unique<MainWindow>(testing::TestProgramFiles(), state, diagnostics);
  window->present();
  // Runs the window's action by its name, so the test covers that the action exists and leads to
  // this dialog.
  window->activate_action("win.select-profile");
  auto open = OpenDialogs(*window);
  ASSERT_EQ(open.size(), 1u);
  auto* dialog = dynamic_cast<ProfileListDialog*>(open[0]);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->get_modal());
  ASSERT_THAT(Entries(*dialog), ElementsAre("Beta"));
  Click(dialog->ok_button());
  // The choice made in the dialog lands in the state that was given to the main window, not in a
  // copy.
  EXPECT_EQ(state.ActiveProfile, Sample("Beta"));
  // The window goes first and the loop runs after it, so work still queued at that moment comes
  // due while the state and the diagnostics exist.
  window.reset();
  RunFor(0.05);
}

}  // namespace
}  // namespace quillorn
