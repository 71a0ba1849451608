// No page saves a file: a hidden frame or a navigation that answers with an
// attachment or a type the view cannot show, or a link with a download
// attribute, leaves nothing on disk, and the page stays usable.
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include "support/filling_window.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

namespace fs = std::filesystem;

using testing::RunFor;
using testing::WaitUntil;

// A home of the binary's own, set before GTK and WebKit start (this object is
// made before main): whatever a page might save would land here, never in the
// user's home. WebKit's data and cache go beside it, not in it.
struct PrivateHome {
  PrivateHome() {
    home = root.path() / "home";
    const fs::path downloads = home / "Downloads";
    fs::create_directories(downloads);
    fs::create_directories(root.path() / "config");
    testing::WriteFile(root.path() / "config" / "user-dirs.dirs",
                       "XDG_DOWNLOAD_DIR=\"" + downloads.string() + "\"\n");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DOWNLOAD_DIR", downloads.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root.path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root.path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root.path() / "cache").c_str(), 1);
  }
  testing::TempFolder root;
  fs::path home;
};
const PrivateHome private_home;

std::set<fs::path> FilesUnder(const fs::path& folder) {
  std::set<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) files.insert(entry.path());
  }
  return files;
}

class DownloadRefusalTest : public testing::FillingWindowTest {
 protected:
  void SetUp() override {
    state.ActiveProfile.Title = "My Shop";
    FillingWindowTest::SetUp();
    session = webkit_web_view_get_network_session(window->browser().view());
    g_signal_connect(session, "download-started", G_CALLBACK(OnDownloadStarted), this);
  }
  void TearDown() override {
    g_signal_handlers_disconnect_by_data(session, this);
    FillingWindowTest::TearDown();
  }

  static void OnDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer self) {
    auto* test = static_cast<DownloadRefusalTest*>(self);
    ++test->downloads_started;
    auto ended = +[](WebKitDownload*, gpointer self) {
      ++static_cast<DownloadRefusalTest*>(self)->downloads_ended;
    };
    g_signal_connect(download, "finished", G_CALLBACK(ended), self);
  }

  bool Shows(const std::string& path) {
    return window->browser().CurrentUri() == server.Url(path) &&
           !webkit_web_view_is_loading(window->browser().view());
  }

  WebKitNetworkSession* session = nullptr;
  int downloads_started = 0;
  int downloads_ended = 0;
};

TEST_F(DownloadRefusalTest, NoPageSavesAFile) {
  const std::set<fs::path> before = FilesUnder(private_home.home);
  const std::string payload(200 * 1024, 'x');
  server.Serve("/list.zip", payload, "application/zip",
               "Content-Disposition: attachment; filename=\"list.zip\"\r\n");
  server.Serve("/blob", payload, "application/x-quillorn-unknown");
  server.Serve("/report.html", "<p>saved</p>", "text/html",
               "Content-Disposition: ATTACHMENT; filename=report.html\r\n");
  server.Serve("/linked.bin", payload, "application/octet-stream");

  const FillReport report = OpenAndFill(R"html(<input name="title">
      <iframe style="display:none" src="/list.zip"></iframe>
      <iframe hidden src="/blob"></iframe>)html");
  EXPECT_FALSE(report.ended_early) << report.failure;
  ASSERT_TRUE(WaitUntil([&] { return server.Answered("/list.zip") && server.Answered("/blob"); }));

  // A navigation of the page itself to an attachment.
  Page("location.href = '/report.html'; 1");
  ASSERT_TRUE(WaitUntil([&] { return server.Answered("/report.html") > 0; }));
  // A link with a download attribute, clicked by the page's script: the
  // download starts and is cancelled before it has a file.
  Page(R"js(const a = document.createElement('a');
      a.href = '/linked.bin'; a.download = 'linked.bin';
      document.body.append(a); a.click(); 1)js");
  ASSERT_TRUE(
      WaitUntil([&] { return downloads_started > 0 && downloads_ended == downloads_started; }));
  RunFor(1.0);

  EXPECT_EQ(FilesUnder(private_home.home), before);
  // The page is still there, filled, and the next one loads.
  EXPECT_TRUE(Shows("/botw/submit"));
  EXPECT_EQ(Page("document.querySelector('[name=title]').value"), "My Shop");
  server.Serve("/calm", "<title>calm</title>");
  window->browser().Navigate(server.Url("/calm"));
  EXPECT_TRUE(WaitUntil([&] { return Shows("/calm"); }));
  EXPECT_TRUE(testing::Responsive());
}

}  // namespace
}  // namespace quillorn
