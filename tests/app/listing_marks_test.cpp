// The main window and the "Submissions" window together: the menu opens one
// window at a time, a row made current in it is made current in the list, a
// verification marks the list's entry as listed, the marks come back after a
// restart, and closing the main window stops a verification and keeps what
// it found.
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "checks/submissions_window.h"
#include "directories/directory_row.h"
#include "profiles/profile_format.h"
#include "records/record_date.h"
#include "support/directory_sites.h"
#include "support/gui_support.h"
#include "support/hostile_server.h"
#include "support/temp_folder.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

using testing::DirectorySite;
using ::testing::HasSubstr;
using testing::ReadFile;
using testing::RunFor;
using testing::WaitUntil;
using testing::WriteFile;

class ListingMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ProgramFiles& files = testing::TestProgramFiles();
    // botw is the directory site, sent to; joeant's listing was lost.
    testing::ResetProgramFolder({Botw(), "http://joeant.example/submit"}, "");
    WriteFile(files.ProfileFolder() / "Bluefinch Pottery.txt",
              FormatProfileFile(
                  {DirectorySite::SiteTitle(), DirectorySite::SiteAddress(), "", "", "", "", ""}));
    WriteFile(files.Submissions(), Sent(Botw()) + Sent("http://joeant.example/submit"));
    WriteFile(files.Listings(),
              "2026-06-02\t" + DirectorySite::SiteTitle() +
                  "\thttp://joeant.example/submit\tlost\ton the results\t\t\t\t\r\n");
    std::filesystem::remove(files.Checked());
    Start();
  }
  void TearDown() override {
    window.reset();
    RunFor(0.05);
    std::filesystem::remove(testing::TestProgramFiles().Submissions());
    std::filesystem::remove(testing::TestProgramFiles().Listings());
  }
  std::string Botw() { return site.server().Url("/botw/submit"); }
  static std::string Sent(const std::string& address) {
    return "2026-07-01\t" + DirectorySite::SiteTitle() + "\t" + address + "\r\n";
  }
  void Start() {
    state = ProgramState{};
    state.ActiveProfile.Title = DirectorySite::SiteTitle();
    state.ActiveProfile.Url = DirectorySite::SiteAddress();
    state.ProfileChosen = true;
    window = std::make_unique<MainWindow>(testing::TestProgramFiles(), state, diagnostics);
    SiteCheckOptions options;
    options.time_limit_ms = 8000;
    window->set_check_options(options);
    window->Load();
    window->present();
    ASSERT_TRUE(WaitUntil([&] { return window->directory_list().RowShowing(9) != nullptr; }));
  }
  // What the row of list entry `index` shows: its marks' words; "?" without
  // a row.
  std::string Said(int index) {
    DirectoryRow* row = window->directory_list().RowShowing(index);
    if (row == nullptr) return "?";
    return row->get_has_tooltip() ? std::string(row->get_tooltip_text()) : "";
  }
  SubmissionsWindow* OpenSubmissions() {
    window->activate_action("win.submissions");
    SubmissionsWindow* shown = window->submissions_window();
    EXPECT_TRUE(shown != nullptr && WaitUntil([&] { return shown->get_mapped(); }));
    return shown;
  }

  DirectorySite site{DirectorySite::Search::kOneBoxGet, DirectorySite::Results::kStraight};
  ProgramState state;
  std::ostringstream diagnostics;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ListingMarksTest, AVerificationMarksTheListAndTheMarksSurviveARestart) {
  EXPECT_EQ(Said(0), "Submitted on 2026-07-01");
  EXPECT_EQ(Said(1), "Listing lost on 2026-06-02");
  EXPECT_EQ(window->directory_list().RowShowing(1)->listing(), ListingMarkKind::kLost);
  EXPECT_FALSE(window->directory_list().RowShowing(1)->marked()) << "the lost mark in its place";

  SubmissionsWindow* shown = OpenSubmissions();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->get_modal());
  EXPECT_EQ(shown->get_transient_for(), window.get());
  window->activate_action("win.submissions");  // one window at a time
  EXPECT_EQ(window->submissions_window(), shown);
  ASSERT_EQ(shown->ShownRows().size(), 2u);
  EXPECT_EQ(shown->ShownRows()[0].label, "botw");

  shown->ShowState(ListingKind::kNotVerified);
  ASSERT_EQ(shown->ShownRows().size(), 1u);
  shown->Verify();
  ASSERT_TRUE(WaitUntil([&] { return !shown->verifying(); }, 60));
  EXPECT_EQ(shown->counts_label().get_text(), "1 listed");
  const std::string said = "Listed on " + LocalDate();
  EXPECT_TRUE(WaitUntil([&] { return Said(0) == said; }, 5)) << Said(0);
  EXPECT_EQ(window->directory_list().RowShowing(0)->listing(), ListingMarkKind::kListed);

  // Double-click (the table's activation) on the row of "botw".
  window->directory_list().MakeCurrent(1);
  g_signal_emit_by_name(shown->table().gobj(), "activate", 0u);
  EXPECT_EQ(window->directory_list().Current(), 0);
  EXPECT_EQ(state.CurrentIndex, 0);

  shown->close();
  ASSERT_TRUE(WaitUntil([&] { return window->submissions_window() == nullptr; }));

  window.reset();
  RunFor(0.05);
  Start();
  EXPECT_TRUE(WaitUntil([&] { return Said(0) == said; }, 5)) << Said(0);
  EXPECT_EQ(Said(1), "Listing lost on 2026-06-02");
}

TEST_F(ListingMarksTest, ClosingTheMainWindowStopsAVerificationAndKeepsWhatItFound) {
  testing::HostileServer silent(testing::HostileServer::Kind::kSilent);
  WriteFile(testing::TestProgramFiles().Submissions(),
            Sent(Botw()) + Sent(silent.Url("/a")) + Sent(silent.Url("/b")));
  SubmissionsWindow* shown = OpenSubmissions();
  ASSERT_NE(shown, nullptr);
  shown->Verify();
  ASSERT_TRUE(WaitUntil([&] { return shown->counts_label().get_text() == "1 listed"; }, 30));
  EXPECT_TRUE(shown->verifying());
  window->close();
  EXPECT_TRUE(WaitUntil([&] { return window->submissions_window() == nullptr; }, 5));
  EXPECT_THAT(ReadFile(testing::TestProgramFiles().Listings()),
              HasSubstr("\t" + Botw() + "\tlisted\t"));
}

}  // namespace
}  // namespace quillorn
