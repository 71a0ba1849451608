// What the sites keep (local storage, media keys, the engine's caches) stays
// in the program folder, never in the user's home: a page's local storage
// lands in the program folder's "Browser" folder, and nothing lands under the
// home (cookies are kept only while the program runs).
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/filling_window.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

namespace fs = std::filesystem;

using testing::WaitUntil;

// A home of the binary's own, with the XDG folders where a desktop has them,
// set before GTK and WebKit start (this object is made before main).
struct PrivateHome {
  PrivateHome() {
    home = root.path() / "home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / ".local" / "state").c_str(), 1);
    // Where a desktop keeps the session's sockets: outside the home.
    fs::create_directories(root.path() / "runtime");
    fs::permissions(root.path() / "runtime", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (root.path() / "runtime").c_str(), 1);
    // The graphics driver's shader cache is not the engine's to place.
    setenv("MESA_SHADER_CACHE_DIR", (root.path() / "shaders").c_str(), 1);
  }
  testing::TempFolder root;
  fs::path home;
};
const PrivateHome private_home;

std::set<fs::path> FilesUnder(const fs::path& folder) {
  std::set<fs::path> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    files.insert(it->path());
  }
  return files;
}

// Whether a file under `folder` holds `text`, as UTF-8 or as UTF-16.
bool SomeFileHolds(const fs::path& folder, const std::string& text) {
  std::string wide;
  for (char c : text) wide += std::string{c, '\0'};
  for (const fs::path& path : FilesUnder(folder)) {
    if (!fs::is_regular_file(path)) continue;
    const std::string bytes = testing::ReadFile(path);
    if (bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos) {
      return true;
    }
  }
  return false;
}

class SiteDataTest : public testing::FillingWindowTest {
 protected:
  void SetUp() override {
    home_before = FilesUnder(private_home.home);
    FillingWindowTest::SetUp();
  }
  std::set<fs::path> home_before;
};

TEST_F(SiteDataTest, ASitesStorageStaysInTheProgramFolder) {
  const std::string marker = "quillorn-site-data-7d1f";
  OpenAndFill("<input name='title'><script>localStorage.setItem('probe', '" + marker +
              "'); document.cookie = 'probe=" + marker + "; max-age=3600';</script>");
  ASSERT_EQ(Page("localStorage.getItem('probe')"), marker);
  const fs::path browser = testing::TestProgramFiles().folder / "Browser";
  // The engine writes local storage to disk a moment after the page set it.
  EXPECT_TRUE(WaitUntil([&] { return SomeFileHolds(browser, marker); }, 20))
      << "the page's local storage is not in " << browser;

  EXPECT_FALSE(SomeFileHolds(private_home.home, marker));
  std::set<fs::path> added;
  for (const fs::path& path : FilesUnder(private_home.home)) {
    if (!home_before.contains(path)) added.insert(path);
  }
  for (const fs::path& path : added) ADD_FAILURE() << "written under the home: " << path;
}

}  // namespace
}  // namespace quillorn
