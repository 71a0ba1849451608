#include "app/startup.h"

#include <sstream>

#include <gtest/gtest.h>

#include "directories/added_links_file.h"
#include "directories/codec.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::FakeList;
using testing::RecordingBrowser;
using testing::TempFolder;
using testing::WriteFile;

class StartupTest : public ::testing::Test {
 protected:
  void WriteDirectoryList(const std::vector<std::string>& hosts) {
    std::string bytes;
    for (const auto& host : hosts) bytes += DirectoryCodec::Encode(host, ListDepth) + "\r\n";
    WriteFile(files.DirectoryList(), bytes);
  }

  void Start() {
    list.on_selected = [this](int index) { navigator.OnSelected(index); };
    RunStartup(files, state, browser, list, diagnostics);
  }

  TempFolder folder;
  ProgramFiles files{folder.path()};
  ProgramState state;
  FakeList list;
  RecordingBrowser browser;
  DirectoryNavigator navigator{state, list, browser};
  std::ostringstream diagnostics;
};

TEST_F(StartupTest, RunsItsStepsInOrder) {
  WriteDirectoryList({"www.botw.example/submit", "www.joeant.example/suggest"});
  WriteFile(files.AddedLinks(),
            "http://mine.example/add\r\n\r\nhttp://www.botw.example/submit\r\n");
  Start();

  const std::string help = "Navigate(" + files.HelpPage().string() + ")";
  // Entry 0 is made current before the table is filled: it finds nothing.
  EXPECT_EQ(browser.calls, (std::vector<std::string>{help, "Stop", "Navigate()", help}));
  EXPECT_EQ(state.CurrentIndex, 0);
  EXPECT_EQ(list.Current(), 0);
  EXPECT_EQ(state.ProfileMode, 1);
  EXPECT_EQ(state.ActiveProfile, SiteProfile{});

  ASSERT_EQ(list.Count(), 13);
  EXPECT_EQ(list.Text(9), kBuiltInLabels[9]);
  EXPECT_EQ(list.Text(10), "http://mine.example/add");
  EXPECT_EQ(list.Text(11), "");  // an empty line is an entry, in its place
  ASSERT_EQ(state.Directories.DirectoryCount(), 5);
  EXPECT_EQ(state.Directories.DirectoryUrls(1), "http://www.botw.example/submit");
  EXPECT_EQ(state.Directories.DirectoryUrls(4), "");
  // A duplicate stays; the lookup finds the earlier copy first.
  EXPECT_EQ(state.Directories.DirectoryUrls(5), "http://www.botw.example/submit");
  EXPECT_TRUE(diagnostics.str().empty()) << diagnostics.str();
}

TEST_F(StartupTest, EmptyAddedLinksLeaveTheTenLabels) {
  WriteDirectoryList({"a.example", "b.example"});
  WriteFile(files.AddedLinks(), "");
  Start();
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(state.Directories.DirectoryCount(), 2);
}

TEST_F(StartupTest, MissingFilesAreReportedAndTheProgramGoesOn) {
  Start();
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(state.Directories.DirectoryCount(), 0);
  const std::string said = diagnostics.str();
  EXPECT_NE(said.find("dir.txt"), std::string::npos);
  EXPECT_NE(said.find("addedlinks.txt"), std::string::npos);
}

TEST_F(StartupTest, AddedLinksBeyondTheTableStillGetTheirListEntry) {
  std::vector<std::string> hosts(2998, "filler.example");
  WriteDirectoryList(hosts);
  WriteFile(files.AddedLinks(), "http://1.example\r\nhttp://2.example\r\nhttp://3.example\r\n");
  Start();
  EXPECT_EQ(list.Count(), 13);
  EXPECT_EQ(list.Text(12), "http://3.example");
  EXPECT_EQ(state.Directories.DirectoryCount(), 3000);
  EXPECT_EQ(state.Directories.DirectoryUrls(3000), "http://2.example");
  EXPECT_NE(diagnostics.str().find("full"), std::string::npos);
}

TEST_F(StartupTest, AppendAddedLinksAgainAppendsEveryLineOnceMore) {
  WriteDirectoryList({"a.example"});
  WriteFile(files.AddedLinks(), "http://x.example\r\nhttp://y.example");
  Start();
  list.Clear();
  AddBuiltInLabels(list);
  AppendAddedLinks(files.AddedLinks(), state.Directories, list, diagnostics);
  EXPECT_EQ(list.Count(), 12);
  EXPECT_EQ(state.Directories.DirectoryCount(), 1 + 2 * 2);
}

}  // namespace
}  // namespace quillorn
