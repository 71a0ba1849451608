// A program folder the user cannot write to: saving a profile and adding
// links fail with a reason, and nothing in the folder changes. Tests run as
// root, whom permission bits do not stop, so the writes run in a child
// process that has given up root.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "directories/added_links_file.h"
#include "profiles/profile_file.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Runs `attempt` without the right to write `folder`: its exit status is 0
// when the attempt succeeded, 1 when it failed (3: the rights could not be
// given up).
int InReadOnlyFolder(const std::filesystem::path& folder, const std::function<bool()>& attempt) {
  chmod(folder.c_str(), 0555);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    chmod(entry.path().c_str(), entry.is_directory() ? 0555 : 0444);
  }
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    _exit(attempt() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReadOnlyProgramFolder, WritesFailAndLeaveEverythingAsItWas) {
  TempFolder folder;
  chmod(folder.path().c_str(), 0755);
  std::filesystem::create_directory(folder / "Info");
  WriteFile(folder / "addedlinks.txt", "http://old.example\r\n");
  const SiteProfile profile{"Shop", "http://shop.example", "", "", "", "", "http://"};

  EXPECT_EQ(InReadOnlyFolder(folder.path(),
                             [&] {
                               return static_cast<bool>(AppendTypedLinks(folder / "addedlinks.txt",
                                                                         "http://new.example"));
                             }),
            1);
  EXPECT_EQ(InReadOnlyFolder(folder.path(),
                             [&] {
                               const ProfileFileResult result =
                                   WriteProfileFile(folder / "Info", profile);
                               return result.ok || result.reason.empty();
                             }),
            1);

  EXPECT_EQ(ReadFile(folder / "addedlinks.txt"), "http://old.example\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder / "Info"));
}

}  // namespace
}  // namespace quillorn
