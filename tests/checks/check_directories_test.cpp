// "Check Directories" on the real window and dialog, against servers on
// 127.0.0.1 (and `localhost`, another site), some of them hostile.
#include <filesystem>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "base/text_file.h"
#include "checks/check_directories_dialog.h"
#include "directories/directory_row.h"
#include "support/gui_support.h"
#include "support/hostile_server.h"
#include "support/local_http_server.h"
#include "support/temp_folder.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

using testing::HostileServer;
using testing::ReadFile;
using testing::RunFor;
using testing::WaitUntil;
using testing::WriteFile;

// Two named fields are enough for the verdict "answers"; a page without a field to fill gets "no
// form".
constexpr char kForm[] = "<form><input name=title><input name=url></form>";

// Runs the real window on a program folder that Start fills anew, with a local server for the
// directories' pages. A test calls Start, then OpenDialog, and reads the outcome from the dialog,
// from "checked.txt" and from the marks in the list.
class CheckDirectoriesTest : public ::testing::Test {
 protected:
  // One directory that answers and one that fails, so two verdicts come quickly in the tests whose
  // other servers stay silent.
  void SetUp() override {
    server.Serve("/botw/submit", kForm);
    server.Serve("/joeant/submit", "gone", "text/html", "", "404 Not Found");
  }
  void Start(const std::string& added_links) {
    testing::ResetProgramFolder({server.Url("/botw/submit"), server.Url("/joeant/submit")},
                                added_links);
    // Verdicts left by an earlier run would otherwise show as marks and satisfy the searches of
    // the file.
    std::filesystem::remove(Checked());
    window = std::make_unique<MainWindow>(testing::TestProgramFiles(), state, diagnostics);
    SiteCheckOptions options;
    // Long enough for a page of a busy machine, short enough for the servers
    // that never finish.
    options.time_limit_ms = 8000;
    window->set_check_options(options);
    window->Load();
    window->present();
  }
  void TearDown() override {
    // The window goes while the state, the diagnostics and the server it was using still exist.
    // The short run of the main loop then lets pending events finish.
    window.reset();
    RunFor(0.05);
  }
  std::filesystem::path Checked() const { return testing::TestProgramFiles().Checked(); }

  // Gives null unless exactly one dialog is open and it is of the expected type, so a test must
  // check the result before using it.
  CheckDirectoriesDialog* OpenDialog() {
    window->activate_action("win.check-directories");
    auto dialogs = OpenDialogs(*window);
    return dialogs.size() == 1 ? dynamic_cast<CheckDirectoriesDialog*>(dialogs[0]) : nullptr;
  }
  // The warning of list entry `index` as the row shows it; "-" when the row
  // has none, "?" when no row shows the entry.
  std::string Warning(int index) {
    DirectoryRow* row = window->directory_list().RowShowing(index);
    if (row == nullptr) return "?";
    if (!row->warned()) return "-";
    return row->get_tooltip_text();
  }

  testing::LocalHttpServer server;
  ProgramState state;
  std::ostringstream diagnostics;
  // Declared last and so destroyed first, before the state and the stream handed to it.
  std::unique_ptr<MainWindow> window;
};

TEST_F(CheckDirectoriesTest, EveryVerdictAndHostileServerThroughTheDialogThenMarks) {
  testing::TempFolder scratch;
  HostileServer silent(HostileServer::Kind::kSilent);
  HostileServer slow(HostileServer::Kind::kByteASecond);
  HostileServer huge(HostileServer::Kind::kHugeBody);
  HostileServer bomb(HostileServer::Kind::kGzipBomb);
  HostileServer tls(HostileServer::Kind::kBadTls, scratch.path());
  server.Serve("/plain", "<p>Thanks</p>");
  server.Serve("/pdf", "%PDF", "application/pdf");
  server.Redirect("/moved", server.LocalhostUrl("/botw/submit"));
  server.Redirect("/loop1", "/loop2");
  server.Redirect("/loop2", "/loop1");
  server.Redirect("/file", "file:///etc/passwd");
  // The 100,000 empty elements put about 700 KB before the field, which must still be found.
  std::string many = "<form>";
  for (int i = 0; i < 100000; ++i) many += "<i></i>";
  server.Serve("/many", many + "<input name=email></form>");
  // The added links follow the ten directory labels in the list, so link 0 is entry 10, /loop1 is
  // entry 13, /file is entry 14 and the repeated botw address is entry 21.
  const std::vector<std::string> links = {
      server.Url("/plain"), server.Url("/pdf"),  server.Url("/moved"),
      server.Url("/loop1"), server.Url("/file"), server.Url("/many"),
      silent.Url(),         slow.Url(),          huge.Url(),
      bomb.Url(),           tls.Url(),           server.Url("/botw/submit")};
  std::string added;
  for (const std::string& link : links) added += link + "\r\n";
  Start(added);
  const std::string added_before = ReadFile(testing::TestProgramFiles().AddedLinks());

  CheckDirectoriesDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  // botw and joeant are found by the label lookup; the other eight labels
  // name no directory; the last link is botw's address, asked for once.
  EXPECT_EQ(dialog->progress_bar().get_text(), "0 of 13 checked");
  // While requests run, after the dialog's first showing, the window still
  // answers.
  ASSERT_TRUE(WaitUntil([&] { return dialog->progress_bar().get_text() != "0 of 13 checked"; }));
  EXPECT_TRUE(testing::Responsive());
  // The silent and the slow server each use up the limit of 8 seconds, so the wait must be well
  // above that.
  ASSERT_TRUE(WaitUntil([&] { return !dialog->checking(); }, 40));
  EXPECT_EQ(dialog->progress_bar().get_text(), "13 of 13 checked");
  // The counts add up to the 13 addresses. Those that answer are botw and /many; no form comes
  // from /plain, /pdf, the huge body and the gzip bomb; no answer from the redirect loop, the
  // silent, the slow and the TLS server.
  EXPECT_EQ(dialog->counts_label().get_text(),
            "2 answer, 4 no form, 2 moved to another site, 1 error, 4 no answer");
  int problems = 0;
  for (auto* row = dialog->problems().get_first_child(); row; row = row->get_next_sibling()) {
    ++problems;
  }
  // The 13 addresses less the two that answer.
  EXPECT_EQ(problems, 11);

  const std::string checked = ReadFile(Checked());
  // Each expected text starts at the tab after the date, so the day of the run does not matter.
  // The last column is empty when there is no detail to give.
  for (const std::string& line :
       {"\tanswers\t" + server.Url("/botw/submit") + "\t\r\n",
        "\terror 404\t" + server.Url("/joeant/submit") + "\tNot Found\r\n",
        "\tno form\t" + server.Url("/plain") + "\tno field to fill\r\n",
        "\tno form\t" + server.Url("/pdf") + "\tnot a web page (application/pdf)\r\n",
        "\tmoved to another site\t" + server.Url("/moved") + "\t" +
            server.LocalhostUrl("/botw/submit") + "\r\n",
        "\tno answer\t" + server.Url("/loop1") + "\tredirect loop\r\n",
        "\tmoved to another site\t" + server.Url("/file") +
            "\tfile:///etc/passwd (not followed)\r\n",
        "\tanswers\t" + server.Url("/many") + "\t\r\n",
        "\tno answer\t" + silent.Url() + "\ttime limit\r\n",
        "\tno answer\t" + slow.Url() + "\ttime limit\r\n",
        "\tno form\t" + huge.Url() + "\tno field to fill\r\n",
        "\tno form\t" + bomb.Url() + "\tno field to fill\r\n"}) {
    EXPECT_NE(checked.find(line), std::string::npos) << line << "\nin\n" << checked;
  }
  // Searched for without the line end, since more text may follow "TLS failure".
  EXPECT_NE(checked.find("\tno answer\t" + tls.Url() + "\tTLS failure"), std::string::npos);
  // Reading must stop early: each of these two servers may get rid of less than 64 MiB before the
  // check gives up on its body.
  EXPECT_LT(huge.BytesSent(), 64u << 20);
  EXPECT_LT(bomb.BytesSent(), 64u << 20);

  dialog->close();
  ASSERT_TRUE(WaitUntil([&] { return OpenDialogs(*window).empty(); }));
  // The list marks what did not answer well; the entries keep their text.
  const std::string today = ReadFile(Checked()).substr(0, 10);
  EXPECT_EQ(Warning(0), "-");  // botw answers
  EXPECT_EQ(Warning(1), "Error 404 on " + today + ": Not Found");
  EXPECT_EQ(Warning(2), "-");  // a label that names no directory
  EXPECT_EQ(Warning(13), "No answer on " + today + ": redirect loop");
  EXPECT_EQ(window->directory_list().Text(13), server.Url("/loop1"));
  // Asks the window for the warning by entry, without going through a row.
  EXPECT_EQ(window->CheckWarningOf(14),
            "Moved to another site on " + today + ": file:///etc/passwd (not followed)");
  // The address was requested once, but its verdict applies to both entries that use it.
  EXPECT_EQ(window->CheckWarningOf(21), "");  // botw's address as an added link
  EXPECT_EQ(ReadFile(testing::TestProgramFiles().AddedLinks()), added_before);
}

TEST_F(CheckDirectoriesTest, StopEndsTheCheckAndKeepsWhatWasFound) {
  HostileServer silent(HostileServer::Kind::kSilent);
  std::string added;
  // Six different paths on one silent server make six addresses, eight with the two directories.
  for (int i = 0; i < 6; ++i) added += silent.Url(std::to_string(i)) + "\r\n";
  Start(added);
  // The dated line must survive the check, while the second, which cannot be read as a verdict, is
  // dropped when the file is written again.
  WriteFile(Checked(), "2020-01-01\tno answer\thttp://old.example/\ttime limit\r\nnot a line\r\n");
  window->set_check_options({});  // twenty seconds each: Stop must not wait for them

  CheckDirectoriesDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  // The two directories are done and the silent requests still hang, so Stop is pressed in the
  // middle of the check.
  ASSERT_TRUE(WaitUntil([&] { return dialog->progress_bar().get_text() == "2 of 8 checked"; }));
  // Another copy of the program, or a hand edit, adds a line meanwhile.
  ASSERT_TRUE(AppendToFile(Checked(), "2026-12-01\tno form\thttp://other.example/\t\r\n"));
  g_signal_emit_by_name(dialog->stop_button().gobj(), "clicked");
  // No main loop runs between the click and these checks, so stopping and writing the file must
  // both be finished when the click returns.
  EXPECT_FALSE(dialog->checking());
  const std::string checked = ReadFile(Checked());
  EXPECT_NE(checked.find("\tanswers\t" + server.Url("/botw/submit") + "\t\r\n"), std::string::npos);
  EXPECT_NE(checked.find("\terror 404\t" + server.Url("/joeant/submit")), std::string::npos);
  EXPECT_NE(checked.find("2020-01-01\tno answer\thttp://old.example/\ttime limit\r\n"),
            std::string::npos);
  // The line was added after the check began. It is kept only if saving takes in what the file
  // holds at that moment.
  EXPECT_NE(checked.find("2026-12-01\tno form\thttp://other.example/\t\r\n"), std::string::npos);
  EXPECT_EQ(checked.find("not a line"), std::string::npos);
  // An address whose request was cut off gets no verdict, not even "no answer".
  EXPECT_EQ(checked.find(silent.Url()), std::string::npos);
  // Gives cancelled requests time to report back, which must not move the count.
  RunFor(0.3);
  EXPECT_EQ(dialog->progress_bar().get_text(), "2 of 8 checked");
  dialog->close();
  ASSERT_TRUE(WaitUntil([&] { return OpenDialogs(*window).empty(); }));
}

// What a check finds is in "checked.txt" within a few seconds while the check
// runs (a program that ends unexpectedly keeps it), and at once when the
// program closes during the check, by its window or otherwise.
TEST_F(CheckDirectoriesTest, VerdictsAreKeptAsTheyComeAndWhenTheProgramCloses) {
  HostileServer silent(HostileServer::Kind::kSilent);
  std::string added;
  for (int i = 0; i < 6; ++i) added += silent.Url(std::to_string(i)) + "\r\n";
  const std::string answers = "\tanswers\t" + server.Url("/botw/submit") + "\t\r\n";
  const std::string gone = "\terror 404\t" + server.Url("/joeant/submit") + "\tNot Found\r\n";
  // Reads the file anew on each call, so it can serve as a condition to wait for as well as a
  // single check.
  const auto kept = [&] {
    const std::string checked = ReadFile(Checked());
    return checked.find(answers) != std::string::npos && checked.find(gone) != std::string::npos;
  };
  // Start removes "checked.txt" on each pass, so one way of ending cannot profit from what another
  // has saved.
  for (const char* end : {"the window closed", "the window deleted", "none"}) {
    SCOPED_TRACE(end);
    Start(added);
    window->set_check_options({});  // twenty seconds each: the check runs on
    CheckDirectoriesDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return dialog->progress_bar().get_text() == "2 of 8 checked"; }));
    if (std::string(end) == "none") {
      // The dialog must still be checking after the verdicts appear, which shows they were saved
      // during the run and not by its end.
      ASSERT_TRUE(WaitUntil(kept, 5));
      EXPECT_TRUE(dialog->checking());
      dialog->close();
      ASSERT_TRUE(WaitUntil([&] { return OpenDialogs(*window).empty(); }));
      window.reset();
      continue;
    }
    if (std::string(end) == "the window closed") {
      // Closing by the window's own path and deleting the object outright are separate cases, and
      // either must save before it returns: the file is read next without running the main loop.
      window->close();
    } else {
      window.reset();
    }
    EXPECT_TRUE(kept()) << ReadFile(Checked());
    EXPECT_EQ(ReadFile(Checked()).find(silent.Url()), std::string::npos);
    window.reset();
    RunFor(0.05);
  }
}

TEST_F(CheckDirectoriesTest, MarksComeFromCheckedTxtAtStartUpAndAfterAddLinks) {
  const std::string link = server.Url("/added");
  testing::ResetProgramFolder({server.Url("/botw/submit")}, link + "\r\n");
  // The length of 9 is needed because the text holds a zero byte, where a plain literal would end.
  // This junk and a line of 100,000 tabs come first, so the two good lines count only if reading
  // goes on past bad ones.
  WriteFile(testing::TestProgramFiles().Checked(),
            std::string("\xff\xfe\0junk\r\n", 9) + std::string(100000, '\t') + "\r\n" +
                "2026-12-17\tno answer\t" + link + "\tconnection refused\r\n" +
                "2026-12-17\tno form\t" + server.Url("/botw/submit") + "\t\r\n");
  window = std::make_unique<MainWindow>(testing::TestProgramFiles(), state, diagnostics);
  window->Load();
  window->present();
  // "?" means no row shows the entry yet, as rows appear once the main loop has run. Entry 10 is
  // the added link, after the ten directories.
  ASSERT_TRUE(WaitUntil([&] { return Warning(10) != "?"; }));
  EXPECT_EQ(Warning(10), "No answer on 2026-12-17: connection refused");
  // With an empty last column the warning ends after the date, without a colon.
  EXPECT_EQ(Warning(0), "No form on 2026-12-17");
  EXPECT_EQ(window->directory_list().Text(10), link);

  // This replaces the whole file, so the link now answers and botw has no verdict at all. Both
  // cases leave the row unmarked.
  WriteFile(testing::TestProgramFiles().Checked(), "2026-12-18\tanswers\t" + link + "\t\r\n");
  window->RebuildDirectoryList();  // what "Add Links" does when it closes
  ASSERT_TRUE(WaitUntil([&] { return Warning(10) != "?"; }));
  EXPECT_EQ(Warning(10), "-");
  EXPECT_EQ(Warning(0), "-");
}

}  // namespace
}  // namespace quillorn
