// Removing an added link from the main window's list, on the real window and
// a temporary program folder: Delete and the entry's context menu ask, then
// the line leaves "addedlinks.txt" and the entry the list, which keeps its
// place; a failure changes nothing; the built-in labels stay.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>

#include "app/main_window.h"
#include "support/gui_support.h"
#include "support/local_http_server.h"
#include "support/pointer_click.h"
#include "support/temp_folder.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RunFor;
using testing::WaitUntil;
using testing::WriteFile;

// Runs the main loop until `widget` has been drawn `frames` more times.
void WaitFrames(Gtk::Widget& widget, int frames) {
  // Returning false from the tick callback removes it, which happens on the last frame counted.
  // Until then it writes to the local counter by reference.
  int seen = 0;
  widget.add_tick_callback([&](const auto&) { return ++seen < frames; });
  ASSERT_TRUE(WaitUntil([&] { return seen >= frames; }, 10));
}

// The widget under `root` that shows `text` (a label), or null.
Gtk::Widget* LabelShowing(Gtk::Widget& root, const std::string& text) {
  // Searches depth first: each child is compared before its own descendants, and the first match
  // ends the search. The root itself is not compared.
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    if (auto* label = dynamic_cast<Gtk::Label*>(child); label && label->get_text().raw() == text) {
      return label;
    }
    if (Gtk::Widget* found = LabelShowing(*child, text)) return found;
  }
  return nullptr;
}

class RemoveLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, but TearDown still runs, with no window made.
    if (!testing::DisplayIsX11()) GTEST_SKIP() << "keys and clicks go through the X server";
  }
  // Starts on "addedlinks.txt" holding `links`, with Alpha chosen and sent to
  // the directories `sent_to`.
  void Start(const std::string& links, const std::vector<std::string>& sent_to = {}) {
    // Both directories are on the local test server, so opening an entry is a request the tests
    // can count.
    testing::ResetProgramFolder({server.Url("/botw/submit"), server.Url("/joeant/submit")}, links);
    std::string records;
    // Each record is a date, the profile's title and the address, parted by tabs. The title is
    // that of the profile chosen below, which is how its rows come to be marked as sent.
    for (const std::string& address : sent_to) records += "2026-01-02\tAlpha\t" + address + "\r\n";
    WriteFile(testing::TestProgramFiles().Submissions(), records);
    state.ActiveProfile.Title = "Alpha";
    state.ProfileChosen = true;
    window = std::make_unique<MainWindow>(testing::TestProgramFiles(), state, diagnostics);
    window->Load();
    window->present();
    // Keys go through the X server, so the window has to be active before the first one is sent.
    ASSERT_TRUE(WaitUntil([&] { return window->is_active(); }));
  }
  void TearDown() override {
    // The window was given references to the program state and the diagnostics stream, so it goes
    // first. The short run of the main loop lets its closing be handled before the next test.
    window.reset();
    RunFor(0.05);
  }
  fs::path File() const { return testing::TestProgramFiles().AddedLinks(); }
  DirectoryListBox& List() { return window->directory_list(); }
  std::string Link(int i) const { return server.Url("/l" + std::to_string(i)); }

  // Makes entry `index` current, as a click does, and gives its row the focus.
  void Focus(int index) {
    // Making the entry current also scrolls to it. That has to come first, since rows are made
    // only near the visible part and a far entry has none to focus.
    List().MakeCurrent(index);
    ASSERT_TRUE(WaitUntil([&] { return List().RowShowing(index) != nullptr; }, 10));
    WaitFrames(List(), 3);
    // The focus belongs to the list's own item widget, which is the parent of the row shown in it.
    List().RowShowing(index)->get_parent()->grab_focus();
  }
  void Press(const std::string& keys) {
    std::string error;
    ASSERT_TRUE(testing::PressKeys(List().Gtk::Widget::gobj(), keys, &error)) << error;
  }
  // The message open over the window, once one is.
  Gtk::MessageDialog* Message() {
    Gtk::MessageDialog* message = nullptr;
    WaitUntil(
        [&] {
          // Exactly one open dialog counts. With none, with several or with another kind the
          // result is null, so callers check it before use.
          const auto open = OpenDialogs(*window);
          message = open.size() == 1 ? dynamic_cast<Gtk::MessageDialog*>(open[0]) : nullptr;
          return message != nullptr && message->get_visible();
        },
        10);
    return message;
  }
  bool NoDialog() {
    return WaitUntil([&] { return OpenDialogs(*window).empty(); }, 10);
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    for (int i = 0; i < List().Count(); ++i) entries.push_back(List().Text(i));
    return entries;
  }
  // The "Remove" item of the entry's context menu, once the menu is open.
  Gtk::Widget* RemoveItem() {
    Gtk::Widget* item = nullptr;
    WaitUntil(
        [&] {
          // The item counts only while the menu is visible, and the wait goes on until it has a
          // width, because the click is aimed at the middle of it.
          item = List().entry_menu().get_visible() ? LabelShowing(List().entry_menu(), "Remove")
                                                   : nullptr;
          return item != nullptr && item->get_mapped() && item->get_width() > 0;
        },
        10);
    if (item == nullptr) return nullptr;
    WaitFrames(List().entry_menu(), 2);
    // The label lies in the menu's button, which is what takes the click.
    return item->get_parent();
  }

  testing::LocalHttpServer server;
  ProgramState state;
  std::ostringstream diagnostics;
  std::unique_ptr<MainWindow> window;
};

TEST_F(RemoveLinkTest, DeleteAsksAndOnlyOkTakesTheLineOutKeepingTheListsPlace) {
  std::string links;
  // Every seventh line ends in LF alone, so that a rewrite of the line ends would show. 1990 % 7
  // is 2, so the line removed below ends in CR LF.
  for (int i = 0; i < 3000; ++i) links += Link(i) + (i % 7 == 3 ? "\n" : "\r\n");
  Start(links, {Link(1991), Link(1992)});
  ASSERT_EQ(List().Count(), 3010);
  Focus(2000);  // entry 2000 is line 1990
  ASSERT_TRUE(WaitUntil([&] { return window->browser().CurrentUri() == Link(1990); }));
  // The user scrolls on a little by hand.
  const Glib::RefPtr<Gtk::Adjustment> scroll = List().get_vadjustment();
  // Ten pixels away from where making the entry current left the list. If the removal scrolled to
  // the current entry again, the position would change.
  scroll->set_value(scroll->get_value() + 10);
  WaitFrames(List(), 3);
  const double position = scroll->get_value();
  // Well away from the top, so that a list reset to its beginning cannot pass for one that kept
  // its place.
  ASSERT_GT(position, 1000);
  ASSERT_TRUE(WaitUntil([&] { return server.Hits("/l1990") == 1; }));
  // The requests for the removed address and for the one that takes its place are added up, to
  // show later that the removal opened neither.
  const int hits = server.Hits("/l1990") + server.Hits("/l1991");

  // Cancel, the default, is what Enter presses: nothing changes.
  Press("Delete");
  Gtk::MessageDialog* question = Message();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->property_text().get_value().raw(),
            "Remove \"" + Link(1990) + "\" from the directory list?");
  EXPECT_NE(question->property_secondary_text().get_value().find("\"addedlinks.txt\""),
            std::string::npos);
  // The focus is on Cancel when the question opens, so a stray Enter removes nothing.
  EXPECT_EQ(question->get_focus(), question->get_widget_for_response(Gtk::ResponseType::CANCEL));
  std::string error;
  ASSERT_TRUE(testing::PressKeys(question->Gtk::Widget::gobj(), "Return", &error)) << error;
  ASSERT_TRUE(NoDialog());
  EXPECT_EQ(ReadFile(File()), links);
  EXPECT_EQ(List().Count(), 3010);

  // OK: the line goes, every other byte stays.
  Press("Delete");
  question = Message();
  ASSERT_NE(question, nullptr);
  question->response(Gtk::ResponseType::OK);
  ASSERT_TRUE(NoDialog());
  std::string after = links;
  // The 2 is the line's CR LF, which goes with it.
  after.erase(after.find(Link(1990) + "\r\n"), Link(1990).size() + 2);
  EXPECT_EQ(ReadFile(File()), after);

  // The entry now in its place is current, without being opened; the list
  // has not moved; the marks went with their entries.
  ASSERT_EQ(List().Count(), 3009);
  EXPECT_EQ(List().Text(2000), Link(1991));
  EXPECT_EQ(List().Current(), 2000);
  EXPECT_EQ(state.CurrentIndex, 2000);
  WaitFrames(List(), 3);
  EXPECT_EQ(scroll->get_value(), position);
  for (int entry : {1999, 2000, 2001, 2002}) {
    ASSERT_NE(List().RowShowing(entry), nullptr) << entry;
    EXPECT_EQ(List().RowShowing(entry)->label().get_text().raw(), List().Text(entry)) << entry;
    EXPECT_EQ(List().RowShowing(entry)->marked(), entry == 2000 || entry == 2001) << entry;
  }
  // Time for an unwanted request to reach the server before the hits are compared.
  RunFor(0.2);
  EXPECT_EQ(server.Hits("/l1990") + server.Hits("/l1991"), hits);
  // The page of the removed link stays open in the browser.
  EXPECT_EQ(window->browser().CurrentUri(), Link(1990));

  // The focus stayed in the list, on the current entry: Delete goes on.
  Press("Delete");
  question = Message();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->property_text().get_value().raw(),
            "Remove \"" + Link(1991) + "\" from the directory list?");
  question->response(Gtk::ResponseType::CANCEL);
  ASSERT_TRUE(NoDialog());

  // "Next" steps on from the current entry.
  g_signal_emit_by_name(window->next_button().gobj(), "clicked");
  EXPECT_TRUE(WaitUntil([&] { return window->browser().CurrentUri() == Link(1992); }));
  EXPECT_EQ(state.CurrentIndex, 2001);
}

TEST_F(RemoveLinkTest, TheContextMenuRemovesTheEntryClickedAndTheCurrentOneStaysCurrent) {
  // A blank line and two equal lines: the second of them goes.
  const std::string links = Link(0) + "\r\n\r\n" + Link(2) + "\r\n" + Link(0) + "\n" + Link(4);
  Start(links, {Link(4)});
  // Ten built-in labels and five lines: entry 11 is the blank one, 10 and 13 are equal, and 14 is
  // the last line, which has no line end.
  ASSERT_EQ(List().Count(), 15);
  Focus(14);
  ASSERT_TRUE(WaitUntil([&] { return server.Hits("/l4") == 1; }));
  const int hits = server.Hits("/l4");

  DirectoryRow* row = List().RowShowing(13);
  ASSERT_NE(row, nullptr);
  std::string error;
  // Button 3 is the secondary one, which opens the context menu. The entry clicked is 13 while 14
  // is current, so the two must not be mixed up.
  ASSERT_TRUE(testing::ClickAt(row->Gtk::Widget::gobj(), 20, row->get_height() / 2.0, &error, 3))
      << error;
  Gtk::Widget* remove = RemoveItem();
  ASSERT_NE(remove, nullptr);
  EXPECT_TRUE(remove->is_sensitive());
  ASSERT_TRUE(testing::ClickAt(remove->gobj(), remove->get_width() / 2.0,
                               remove->get_height() / 2.0, &error))
      << error;
  Gtk::MessageDialog* question = Message();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->property_text().get_value().raw(),
            "Remove \"" + Link(0) + "\" from the directory list?");
  question->response(Gtk::ResponseType::OK);
  ASSERT_TRUE(NoDialog());

  // The second of the equal lines went with its LF. The first stayed, and the last line still has
  // no line end.
  EXPECT_EQ(ReadFile(File()), Link(0) + "\r\n\r\n" + Link(2) + "\r\n" + Link(4));
  ASSERT_EQ(List().Count(), 14);
  EXPECT_EQ(List().Text(13), Link(4));
  // The current entry was 14, and one before it was removed, so the same link is now entry 13.
  EXPECT_EQ(List().Current(), 13);
  EXPECT_EQ(state.CurrentIndex, 13);
  // The row is updated by the main loop, so the test waits until the text and the mark have both
  // moved to the new place.
  ASSERT_TRUE(WaitUntil([&] {
    DirectoryRow* last = List().RowShowing(13);
    return last != nullptr && last->label().get_text().raw() == Link(4) && last->marked();
  }));
  EXPECT_EQ(server.Hits("/l4"), hits);

  // The blank entry, from the keyboard's context-menu key.
  Focus(11);
  Press("Menu");
  remove = RemoveItem();
  ASSERT_NE(remove, nullptr);
  // The menu is closed and seen to be closed before the second key is tried, so that the menu
  // found next was opened by that key.
  Press("Escape");
  ASSERT_TRUE(WaitUntil([&] { return !List().entry_menu().get_visible(); }));
  Press("shift+F10");
  remove = RemoveItem();
  ASSERT_NE(remove, nullptr);
  ASSERT_TRUE(testing::ClickAt(remove->gobj(), remove->get_width() / 2.0,
                               remove->get_height() / 2.0, &error))
      << error;
  question = Message();
  ASSERT_NE(question, nullptr);
  // A blank entry has no text to quote, so the question has wording of its own.
  EXPECT_EQ(question->property_text().get_value().raw(),
            "Remove the blank entry from the directory list?");
  question->response(Gtk::ResponseType::OK);
  ASSERT_TRUE(NoDialog());
  EXPECT_EQ(ReadFile(File()), Link(0) + "\r\n" + Link(2) + "\r\n" + Link(4));
  EXPECT_EQ(List().Current(), 11);
  // "Link(2)" was entry 12 and moved into the place of the blank one, which stays the current
  // place.
  EXPECT_EQ(List().Text(11), Link(2));
}

TEST_F(RemoveLinkTest, TheBuiltInDirectoriesCannotBeRemoved) {
  Start(Link(0) + "\r\n");
  Focus(3);
  Press("Delete");
  // A dialog that must not appear cannot be waited for, so the main loop runs for a while before
  // the check.
  RunFor(0.3);
  EXPECT_TRUE(OpenDialogs(*window).empty());
  Press("shift+F10");
  Gtk::Widget* remove = RemoveItem();
  ASSERT_NE(remove, nullptr);
  // The menu still opens on a built-in label, and its item is shown but cannot be used.
  EXPECT_FALSE(remove->is_sensitive());
  Press("Escape");
  ASSERT_TRUE(WaitUntil([&] { return !List().entry_menu().get_visible(); }));
  RunFor(0.1);
  EXPECT_TRUE(OpenDialogs(*window).empty());
  // Ten built-in labels and the one added link.
  EXPECT_EQ(List().Count(), 11);
  EXPECT_EQ(ReadFile(File()), Link(0) + "\r\n");
}

TEST_F(RemoveLinkTest, AFailureIsToldAndChangesNeitherTheFileNorTheList) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::string links = Link(0) + "\r\n" + Link(1) + "\r\n" + Link(2) + "\r\n";
  Start(links);
  const std::vector<std::string> before = Entries();
  const fs::path folder = File().parent_path();
  // The other user must be able to pass through each folder on the way to the file. Otherwise the
  // attempt would fail on reaching the file and not on writing it. The walk ends at the temporary
  // directory or at the root.
  for (fs::path p = folder; p != p.root_path(); p = p.parent_path()) {
    if (p == fs::temp_directory_path()) break;
    fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  }

  struct Case {
    const char* name;
    std::string now;  // the file when OK is pressed
    bool read_only;   // the folder may not be written
    const char* told;
  } cases[] = {
      {"a folder that cannot be written", links, true, "Writing "},
      {"the line moved since the list was read", Link(1) + "\r\n" + Link(0) + "\r\n", false,
       "has changed"},
  };
  for (const Case& c : cases) {
    Focus(10);
    Press("Delete");
    Gtk::MessageDialog* question = Message();
    ASSERT_NE(question, nullptr) << c.name;
    // The file is changed while the question is open, after the list was read, so the removal has
    // to compare it again when OK is pressed.
    WriteFile(File(), c.now);
    // Reading has to work for the other user, so that the failure told is the one about writing.
    fs::permissions(File(), fs::perms::others_read | fs::perms::group_read, fs::perm_options::add);
    const fs::perms mode = fs::status(folder).permissions();
    if (c.read_only) {
      fs::permissions(folder,
                      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
      // Only the effective user changes. The real user is still root, which is what allows the
      // switch back below.
      ASSERT_EQ(seteuid(65534), 0);
    }
    // The removal has to run within this call, because the rights of root are restored right after
    // it.
    question->response(Gtk::ResponseType::OK);
    if (c.read_only) {
      ASSERT_EQ(seteuid(0), 0);
      fs::permissions(folder, mode);
    }
    // The question has closed by now, so the single dialog found is the message about the failure.
    Gtk::MessageDialog* message = Message();
    ASSERT_NE(message, nullptr) << c.name;
    EXPECT_EQ(message->property_text().get_value().raw(), "The entry could not be removed.")
        << c.name;
    EXPECT_NE(message->property_secondary_text().get_value().find(c.told), std::string::npos)
        << c.name << ": " << message->property_secondary_text().get_value();
    message->response(Gtk::ResponseType::OK);
    ASSERT_TRUE(NoDialog());
    EXPECT_EQ(ReadFile(File()), c.now) << c.name;
    // The entries are still those from the start, even when the file holds other lines by now: a
    // refused removal does not read the list again.
    EXPECT_EQ(Entries(), before) << c.name;
    EXPECT_EQ(List().Current(), 10) << c.name;
    for (const auto& entry : fs::directory_iterator(folder)) {
      // The dot at the end keeps the file itself from matching, so that only a leftover named
      // after it with something added is found.
      EXPECT_EQ(entry.path().filename().string().find("addedlinks.txt."), std::string::npos)
          << c.name << ": " << entry.path();
    }
  }
}

}  // namespace
}  // namespace quillorn
