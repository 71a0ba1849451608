// "Add Links" on the real window and dialog, on a temporary program folder.
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/messagedialog.h>

#include "app/main_window.h"
#include "directories/add_links_dialog.h"
#include "support/gui_support.h"
#include "support/local_http_server.h"
#include "support/temp_folder.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

using testing::ReadFile;
using testing::RunFor;
using testing::WaitUntil;
using testing::WriteFile;

class AddLinksTest : public ::testing::Test {
 protected:
  void Start(const std::string& added_links) {
    testing::ResetProgramFolder({server.Url("/botw/submit"), server.Url("/joeant/submit")},
                                added_links);
    window = std::make_unique<MainWindow>(testing::TestProgramFiles(), state, diagnostics);
    window->Load();
    window->present();
  }
  void TearDown() override {
    window.reset();
    RunFor(0.05);
  }
  std::filesystem::path File() const { return testing::TestProgramFiles().AddedLinks(); }

  AddLinksDialog* OpenDialog() {
    g_signal_emit_by_name(window->add_links_button().gobj(), "clicked");
    auto dialogs = OpenDialogs(*window);
    return dialogs.size() == 1 ? dynamic_cast<AddLinksDialog*>(dialogs[0]) : nullptr;
  }
  // Opens the dialog, types `text` (unless null) and presses OK.
  void AddViaOk(const char* text) {
    AddLinksDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    if (text != nullptr) dialog->links_view().get_buffer()->set_text(text);
    g_signal_emit_by_name(dialog->ok_button().gobj(), "clicked");
    RunFor(0.02);
    ASSERT_TRUE(OpenDialogs(*window).empty());
  }

  testing::LocalHttpServer server;
  ProgramState state;
  std::ostringstream diagnostics;
  std::unique_ptr<MainWindow> window;
};

TEST_F(AddLinksTest, DialogOpensWithItsDesignContents) {
  Start("");
  AddLinksDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->get_title(), "Add Links");
  EXPECT_EQ(dialog->prompt_label().get_text(),
            "Add links in the field, 1 link/1 line. \"http://\" is needed.");
  EXPECT_EQ(dialog->links_view().get_buffer()->get_text(), "http://\n");
  EXPECT_EQ(dialog->links_view().get_wrap_mode(), Gtk::WrapMode::NONE);
  EXPECT_TRUE(dialog->get_modal());
  dialog->close();
}

TEST_F(AddLinksTest, OkAppendsTheTextAndOneLineEnd) {
  struct Case {
    const char* typed;  // nullptr: as the dialog opened
    std::string before, after;
  } cases[] = {
      {nullptr, "", "http://\r\n\r\n"},
      {"http://www.mine.example/add\n", "", "http://www.mine.example/add\r\n\r\n"},
      {"", "", "\r\n"},
      {"http://a.example\nhttp://b.example", "", "http://a.example\r\nhttp://b.example\r\n"},
      // A last line without a line end (the file edited by hand) is ended
      // first: the typed lines do not join it.
      {"http://b.example", "http://a.example", "http://a.example\r\nhttp://b.example\r\n"},
  };
  Start("");
  for (const Case& c : cases) {
    WriteFile(File(), c.before);
    AddViaOk(c.typed);
    EXPECT_EQ(ReadFile(File()), c.after) << (c.typed ? c.typed : "<as opened>");
  }
  // The rebuilt list holds the hand-written line and the typed one apart.
  DirectoryListBox& list = window->directory_list();
  ASSERT_EQ(list.Count(), 12);
  EXPECT_EQ(list.Text(10), "http://a.example");
  EXPECT_EQ(list.Text(11), "http://b.example");
}

TEST_F(AddLinksTest, ListIsRebuiltHoweverTheDialogClosesAndTheTableGrowsEachTime) {
  const std::string links =
      "http://x.example/add\r\n\r\nhttp://127.0.0.1:" + std::to_string(server.port()) + "/botw\r\n";
  Start(links);
  ASSERT_EQ(window->directory_list().Count(), 13);
  EXPECT_EQ(state.Directories.DirectoryCount(), 2 + 3);
  window->directory_list().MakeCurrent(4);
  const int current = state.CurrentIndex;

  for (int press = 1; press <= 2; ++press) {
    AddLinksDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->links_view().get_buffer()->set_text("http://typed.example\n");
    if (press == 1) {
      g_signal_emit_by_name(dialog->cancel_button().gobj(), "clicked");  // Cancel
    } else {
      dialog->close();  // the close box
    }
    RunFor(0.02);
    EXPECT_EQ(ReadFile(File()), links);
    EXPECT_EQ(window->directory_list().Count(), 13);
    EXPECT_EQ(window->directory_list().Current(), 4);
    EXPECT_EQ(state.CurrentIndex, current);
    // Start-up and each press append every line: (k + 1) x m entries.
    EXPECT_EQ(state.Directories.DirectoryCount(), 2 + (press + 1) * 3);
  }

  // The empty line opens the first non-empty address; an added address that
  // begins an earlier entry opens that earlier entry.
  for (int entry : {11, 12}) {
    window->directory_list().MakeCurrent(entry);
    EXPECT_TRUE(WaitUntil([&] {
      return window->browser().CurrentUri() == server.Url("/botw/submit");
    })) << entry
        << ": " << window->browser().CurrentUri();
  }
}

// Runs the main loop until `widget` has been drawn `frames` more times.
void WaitFrames(Gtk::Widget& widget, int frames) {
  int seen = 0;
  widget.add_tick_callback([&](const auto&) { return ++seen < frames; });
  ASSERT_TRUE(WaitUntil([&] { return seen >= frames; }, 10));
}

TEST_F(AddLinksTest, TheRebuiltListKeepsTheCurrentEntryAndTheScrollPosition) {
  std::string links;
  for (int i = 0; i < 3000; ++i) links += "http://link" + std::to_string(i) + ".example/\r\n";
  Start(links);
  DirectoryListBox& list = window->directory_list();
  ASSERT_EQ(list.Count(), 3010);
  list.MakeCurrent(2000);
  ASSERT_TRUE(WaitUntil([&] { return list.RowShowing(2000) != nullptr; }, 10));
  // The user then scrolls on a little by hand.
  const Glib::RefPtr<Gtk::Adjustment> scroll = list.get_vadjustment();
  WaitFrames(list, 3);
  scroll->set_value(scroll->get_value() + 40);
  WaitFrames(list, 3);
  const double position = scroll->get_value();
  const double height = scroll->get_upper();
  ASSERT_GT(position, 1000);

  AddViaOk("http://typed.example");
  ASSERT_EQ(list.Count(), 3011);
  EXPECT_EQ(list.Text(3010), "http://typed.example");
  // Once the list has been laid out with the new entry, it is where it was.
  ASSERT_TRUE(WaitUntil([&] { return scroll->get_upper() > height; }, 10));
  WaitFrames(list, 2);
  EXPECT_EQ(scroll->get_value(), position);
  EXPECT_EQ(list.Current(), 2000);
  EXPECT_EQ(state.CurrentIndex, 2000);
  EXPECT_NE(list.RowShowing(2000), nullptr);
}

TEST_F(AddLinksTest, AFailedWriteIsReportedAndTheTypedTextStays) {
  Start("");
  // The file cannot be opened: a folder stands in its place.
  std::filesystem::remove(File());
  std::filesystem::create_directory(File());
  AddLinksDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->links_view().get_buffer()->set_text("http://kept.example\n");
  g_signal_emit_by_name(dialog->ok_button().gobj(), "clicked");
  RunFor(0.02);
  auto open = OpenDialogs(*window);
  ASSERT_EQ(open.size(), 2u);  // the dialog, and the message over it
  EXPECT_EQ(open[0], dialog);
  auto* message = dynamic_cast<Gtk::MessageDialog*>(open[1]);
  ASSERT_NE(message, nullptr);
  EXPECT_NE(message->property_secondary_text().get_value().find("addedlinks.txt"),
            std::string::npos);
  EXPECT_EQ(dialog->links_view().get_buffer()->get_text(), "http://kept.example\n");
  message->response(Gtk::ResponseType::OK);
  dialog->close();
  RunFor(0.02);
  std::filesystem::remove(File());
  EXPECT_EQ(window->directory_list().Count(), 10);  // the reload found no file: the labels only
  EXPECT_NE(diagnostics.str().find("addedlinks.txt"), std::string::npos);
}

TEST_F(AddLinksTest, ADiskThatFillsUpLeavesTheFileAsItWas) {
  Start("http://old.example\r\n");
  AddLinksDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->links_view().get_buffer()->set_text(std::string(64 * 1024, 'x'));
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;  // the append can land only part-way
  setrlimit(RLIMIT_FSIZE, &small);
  g_signal_emit_by_name(dialog->ok_button().gobj(), "clicked");
  setrlimit(RLIMIT_FSIZE, &old);
  RunFor(0.02);
  EXPECT_EQ(ReadFile(File()), "http://old.example\r\n");
  auto open = OpenDialogs(*window);
  ASSERT_EQ(open.size(), 2u);
  static_cast<Gtk::MessageDialog*>(open[1])->response(Gtk::ResponseType::OK);
  dialog->close();
  RunFor(0.02);
}

}  // namespace
}  // namespace quillorn
