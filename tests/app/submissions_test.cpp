// Where each site was submitted: a form the fill wrote into, submitted by the
// user's own click in a real WebKit view, is recorded in "submitted.txt";
// nothing else is. The clicks are real pointer clicks, made through the X
// server (xdotool), so the page sees a user's gesture.
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>

#include "app/main_window.h"
#include "profiles/profile_format.h"
#include "profiles/profile_list_dialog.h"
#include "records/record_date.h"
#include "support/filling_window.h"
#include "support/pointer_click.h"
#include "support/temp_folder.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

using ::testing::HasSubstr;
using testing::ReadFile;
using testing::RunFor;
using testing::WaitUntil;
using testing::WriteFile;

class SubmissionsTest : public testing::FillingWindowTest {
 protected:
  void SetUp() override {
    if (!testing::DisplayIsX11()) GTEST_SKIP() << "real clicks need an X server";
    state.ActiveProfile = {"My Shop",          "http://shop.example/",     "Things", "shop", "Ann",
                           "ann@shop.example", "http://shop.example/links"};
    state.ProfileChosen = true;
    std::filesystem::remove_all(Log());
    FillingWindowTest::SetUp();
    server.Serve("/sent", "<title>sent</title>");
    server.Serve("/search", "<title>found</title>");
  }
  void TearDown() override {
    for (Gtk::Window* dialog : OpenDialogs(*window)) dialog->hide();
    FillingWindowTest::TearDown();
    std::filesystem::remove_all(Log());
  }

  static std::filesystem::path Log() { return testing::TestProgramFiles().Submissions(); }
  std::string Directory() const { return server.Url("/botw/submit"); }

  // Whether the browser shows `path` (with any query), loaded and filled
  // (the page that OpenAndFill opened had the first report).
  bool Shows(const std::string& path) {
    return WaitUntil([&] {
      return window->browser().CurrentUri().rfind(server.Url(path), 0) == 0 &&
             !webkit_web_view_is_loading(window->browser().view()) && reports.size() >= 2;
    });
  }

  static constexpr const char* kPage = R"html(<form id="add" action="/sent" method="post">
        <input name="title"><input name="url"><button id="send">Submit</button></form>
      <form id="find" action="/search"><input name="q"><button id="search">Search</button></form>)html";
};

TEST_F(SubmissionsTest, AFilledFormSubmittedByAClickIsRecordedOnce) {
  OpenAndFill(kPage);
  ClickElement("#send");
  ASSERT_TRUE(Shows("/sent"));
  const std::string line = LocalDate() + "\tMy Shop\t" + Directory() + "\r\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(Log()) == line; }, 5)) << ReadFile(Log());
  EXPECT_EQ(window->submissions().LatestSubmission("My Shop", Directory()), LocalDate());
  RunFor(0.3);
  EXPECT_EQ(ReadFile(Log()), line);  // once

  // Sent again the same day, with the same profile, to the same directory:
  // the line is there already.
  OpenAndFill(kPage);
  const int sent = server.Hits("/sent");
  ClickElement("#send");
  ASSERT_TRUE(WaitUntil([&] { return server.Hits("/sent") > sent; }));
  ASSERT_TRUE(Shows("/sent"));
  RunFor(0.3);
  EXPECT_EQ(ReadFile(Log()), line);
}

TEST_F(SubmissionsTest, AClickThatSubmitsOverAndOverIsRecordedOnce) {
  OpenAndFill(std::string(kPage) + R"html(<button id="many" type="button">Many</button><script>
      document.getElementById('many').addEventListener('click', () => {
        for (let i = 0; i < 300; i++) document.getElementById('add').requestSubmit();
      });</script>)html");
  ClickElement("#many");
  ASSERT_TRUE(WaitUntil([&] { return server.Hits("/sent") > 0; }));
  ASSERT_TRUE(Shows("/sent"));
  RunFor(0.5);
  EXPECT_EQ(ReadFile(Log()), LocalDate() + "\tMy Shop\t" + Directory() + "\r\n");
}

TEST_F(SubmissionsTest, ASubmissionThePageCancelsRecordsNothing) {
  const char* const handlers[] = {
      "<script>document.getElementById('add').onsubmit = () => {"
      " window.cancelled = true; return false; };</script>",
      "<script>document.getElementById('add').addEventListener('submit', e => {"
      " e.preventDefault(); window.cancelled = true; });</script>"};
  for (const char* handler : handlers) {
    OpenAndFill(std::string(kPage) + handler);
    ClickElement("#send");
    EXPECT_TRUE(WaitUntil([&] { return Page("String(window.cancelled)") == "true"; })) << handler;
    RunFor(0.5);
    EXPECT_EQ(server.Hits("/sent"), 0) << handler;
    EXPECT_EQ(window->browser().CurrentUri(), Directory()) << handler;
    EXPECT_FALSE(std::filesystem::exists(Log())) << handler;
    EXPECT_FALSE(window->submissions().LatestSubmission("My Shop", Directory())) << handler;
  }
}

TEST_F(SubmissionsTest, AUsersClickOnALinkWhoseScriptSubmitsIsRecordedOnce) {
  OpenAndFill(std::string(kPage) +
              R"html(<a id="go" href="#" onclick="document.getElementById('add').submit();
                 return false">Send it</a>)html");
  ClickElement("#go");
  ASSERT_TRUE(WaitUntil([&] { return server.Hits("/sent") > 0; }));
  ASSERT_TRUE(Shows("/sent"));
  const std::string line = LocalDate() + "\tMy Shop\t" + Directory() + "\r\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(Log()) == line; }, 5)) << ReadFile(Log());
  RunFor(0.3);
  EXPECT_EQ(ReadFile(Log()), line);
}

TEST_F(SubmissionsTest, AFormTheFillDidNotWriteIntoRecordsNothing) {
  OpenAndFill(kPage);
  ClickElement("#search");
  ASSERT_TRUE(Shows("/search"));
  RunFor(0.5);
  EXPECT_FALSE(std::filesystem::exists(Log()));
}

TEST_F(SubmissionsTest, AFormAPageScriptSubmitsOnItsOwnRecordsNothing) {
  for (const char* how : {"submit()", "requestSubmit()"}) {
    const int sent = server.Hits("/sent");
    OpenAndFill(std::string(kPage) +
                "<script>addEventListener('load', () => setTimeout(() =>"
                " document.getElementById('add')." +
                how + ", 200));</script>");
    // The submission goes ahead: the form reaches the server.
    ASSERT_TRUE(WaitUntil([&] { return server.Hits("/sent") > sent; })) << how;
    ASSERT_TRUE(Shows("/sent")) << how;
    RunFor(0.5);
    EXPECT_FALSE(std::filesystem::exists(Log())) << how;
  }
}

TEST_F(SubmissionsTest, AFailedAppendIsToldAndChangesNoByte) {
  enum class Fault { kAFolderInTheWay, kAFileSizeLimit };
  for (Fault fault : {Fault::kAFolderInTheWay, Fault::kAFileSizeLimit}) {
    std::filesystem::remove_all(Log());
    if (fault == Fault::kAFolderInTheWay) std::filesystem::create_directory(Log());
    if (fault == Fault::kAFileSizeLimit)
      WriteFile(Log(), "2026-01-01\tOld\thttp://old.example/\r\n");
    const std::string before = std::filesystem::is_directory(Log()) ? "" : ReadFile(Log());
    OpenAndFill(kPage);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    if (fault == Fault::kAFileSizeLimit) {
      rlimit limit = saved;
      limit.rlim_cur = before.size();
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    ClickElement("#send");
    ASSERT_TRUE(Shows("/sent"));
    const bool told = WaitUntil([&] { return !OpenDialogs(*window).empty(); }, 5);
    setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(told);
    auto* message = dynamic_cast<Gtk::MessageDialog*>(OpenDialogs(*window).front());
    ASSERT_NE(message, nullptr);
    EXPECT_THAT(message->property_secondary_text().get_value().raw(), HasSubstr("submitted.txt"));
    if (fault == Fault::kAFolderInTheWay) {
      EXPECT_TRUE(std::filesystem::is_directory(Log()));
    } else {
      EXPECT_EQ(ReadFile(Log()), before);
    }
    message->hide();
    RunFor(0.05);
  }
}

TEST_F(SubmissionsTest, FailuresToRecordOneClicksSubmissionsOpenOneMessage) {
  // Twenty filled forms, each sent into a frame of its own, so that every
  // submission goes ahead; each is sent twenty times.
  std::string html = R"html(<button id="all" type="button">Send all</button><script>
      document.getElementById('all').addEventListener('click', () => {
        for (let i = 0; i < 20; i++)
          for (const form of document.forms) form.requestSubmit();
      });</script>)html";
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    html += "<form action=\"/sent\" target=\"f" + n + "\"><input name=\"title\"></form>" +
            "<iframe name=\"f" + n + "\"></iframe>";
  }
  std::filesystem::create_directory(Log());  // "submitted.txt" cannot be written
  OpenAndFill(html);
  ClickElement("#all");
  EXPECT_TRUE(WaitUntil([&] { return server.Hits("/sent") >= 20; }, 10)) << server.Hits("/sent");
  ASSERT_TRUE(WaitUntil([&] { return !OpenDialogs(*window).empty(); }, 5));
  RunFor(0.5);
  EXPECT_EQ(testing::VisibleWindows(), 2);  // the window and one message
  EXPECT_TRUE(std::filesystem::is_directory(Log()));
}

TEST_F(SubmissionsTest, TheMarkAppearsAtOnceFollowsTheProfileAndSurvivesARestart) {
  const std::filesystem::path info = testing::TestProgramFiles().ProfileFolder();
  WriteFile(info / "My Shop.txt", FormatProfileFile(state.ActiveProfile));
  WriteFile(info / "Other.txt",
            FormatProfileFile({"Other", "http://other.example/", "", "", "", "", ""}));
  const auto mark_of_entry_0 = [&]() -> std::string {
    DirectoryRow* row = window->directory_list().RowShowing(0);
    if (row == nullptr) return "<no row>";
    return row->marked() ? std::string(row->get_tooltip_text()) : "";
  };
  const auto choose = [&](const std::string& title) {
    window->activate_action("win.select-profile");
    auto* dialog = dynamic_cast<ProfileListDialog*>(OpenDialogs(*window).at(0));
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < dialog->profile_list().Count(); ++i) {
      if (dialog->profile_list().Text(i) == title) dialog->profile_list().Select(i);
    }
    g_signal_emit_by_name(dialog->ok_button().gobj(), "clicked");
    RunFor(0.05);
  };

  OpenAndFill(kPage);
  EXPECT_EQ(mark_of_entry_0(), "");
  ClickElement("#send");
  ASSERT_TRUE(Shows("/sent"));
  const std::string said = "Submitted on " + LocalDate();
  EXPECT_TRUE(WaitUntil([&] { return mark_of_entry_0() == said; }, 5)) << mark_of_entry_0();
  EXPECT_EQ(window->directory_list().RowShowing(0)->label().get_text(), "botw");  // unchanged

  choose("Other");
  EXPECT_EQ(state.ActiveProfile.Title, "Other");
  EXPECT_EQ(mark_of_entry_0(), "");
  choose("My Shop");
  EXPECT_EQ(mark_of_entry_0(), said);

  // Started again, the program reads "submitted.txt": the chosen profile's
  // submissions are marked.
  window.reset();
  RunFor(0.05);
  state = ProgramState{};
  window = std::make_unique<MainWindow>(testing::TestProgramFiles(), state, diagnostics);
  window->Load();
  window->present();
  EXPECT_TRUE(WaitUntil([&] { return mark_of_entry_0() == ""; }, 5)) << "nothing chosen yet";
  choose("My Shop");
  EXPECT_TRUE(WaitUntil([&] { return mark_of_entry_0() == said; }, 5)) << mark_of_entry_0();
}
}  // namespace
}  // namespace quillorn
