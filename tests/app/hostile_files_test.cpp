// Start-up on data files that are damaged, huge or not text: the program
// starts, shows what it can and stays responsive.
#include <chrono>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "directories/codec.h"
#include "support/gui_support.h"
#include "support/local_http_server.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::RunFor;
using testing::WaitUntil;
using testing::WriteFile;

class HostileFilesTest : public ::testing::Test {
 protected:
  // Starts the window on the given file contents and returns how long the
  // start-up (window load and first frame) took, in seconds.
  double Start(const std::string& dir_txt, const std::string& added_links) {
    testing::ResetProgramFolder({}, "");
    WriteFile(testing::TestProgramFiles().DirectoryList(), dir_txt);
    WriteFile(testing::TestProgramFiles().AddedLinks(), added_links);
    const auto start = std::chrono::steady_clock::now();
    window = std::make_unique<MainWindow>(testing::TestProgramFiles(), state, diagnostics);
    window->Load();
    window->present();
    EXPECT_TRUE(WaitUntil([&] { return window->get_mapped(); }));
    RunFor(0.1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  void TearDown() override {
    window.reset();
    RunFor(0.05);
  }
  ProgramState state;
  std::ostringstream diagnostics;
  std::unique_ptr<MainWindow> window;
};

TEST_F(HostileFilesTest, BinaryDirectoryListWithNulBytes) {
  std::string binary;
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) % 256));
  binary += std::string("\0\0\0\r\n\0", 6);
  Start(binary, "");
  EXPECT_GT(state.Directories.DirectoryCount(), 0);
  EXPECT_EQ(window->directory_list().Count(), 10);
  EXPECT_TRUE(testing::Responsive());
}

TEST_F(HostileFilesTest, HugeLinesAndManyLines) {
  const std::string huge_line(10 * 1024 * 1024, 'a');
  std::string many;
  for (int i = 0; i < 10000; ++i)
    many += DirectoryCodec::Encode("host" + std::to_string(i) + ".example", ListDepth) + "\r\n";
  Start(DirectoryCodec::Encode(huge_line, ListDepth) + "\r\n" + many,
        "http://" + huge_line + "\r\n");
  EXPECT_EQ(state.Directories.DirectoryCount(), 3000);  // the rest is left out and reported
  EXPECT_NE(diagnostics.str().find("left out"), std::string::npos);
  ASSERT_EQ(window->directory_list().Count(), 11);
  EXPECT_EQ(window->directory_list().Text(10).size(),
            huge_line.size() + 7);  // the bytes stay whole
  EXPECT_TRUE(testing::Responsive());
}

TEST_F(HostileFilesTest, TenThousandAddedLinks) {
  std::string links;
  for (int i = 0; i < 10000; ++i) links += "http://link" + std::to_string(i) + ".example/\r\n";
  const double seconds = Start("", links);
  EXPECT_EQ(window->directory_list().Count(), 10010);
  EXPECT_EQ(state.Directories.DirectoryCount(), 3000);
  EXPECT_TRUE(testing::Responsive());
  RecordProperty("start_seconds", std::to_string(seconds));
}

TEST_F(HostileFilesTest, BareCarriageReturnsMakeOneLine) {
  Start("", "http://a.example\rhttp://b.example\rhttp://c.example\r");
  ASSERT_EQ(window->directory_list().Count(), 11);
  EXPECT_EQ(window->directory_list().Text(10),
            "http://a.example\rhttp://b.example\rhttp://c.example\r");
  EXPECT_TRUE(testing::Responsive());
}

TEST_F(HostileFilesTest, BytesThatAreNotUtf8AreShownMadeValidAndOpenedAsTheyAre) {
  testing::LocalHttpServer server;
  server.Serve("/caf%E9", "<title>cafe</title><input name='title'>");
  const std::string latin1 = server.Url("/caf\xe9");
  Start("", latin1 + "\r\n");
  ASSERT_EQ(window->directory_list().Count(), 11);
  EXPECT_EQ(window->directory_list().Text(10), latin1);  // the bytes as read
  window->directory_list().MakeCurrent(10);
  EXPECT_TRUE(WaitUntil([&] { return server.Hits("/caf%E9") == 1; }));
}

}  // namespace
}  // namespace quillorn
