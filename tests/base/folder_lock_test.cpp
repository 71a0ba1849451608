/*
 * Takes locks on files in temporary folders and checks who holds them, how they are let go and
 * what a failure reports. A lock lives as long as its FolderLock object, so the tests keep the
 * holder in a unique_ptr where they must end it midway.
 */
#include "base/folder_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::TempFolder;
using State = FolderLock::State;

TEST(FolderLock, OneHolderPerFileUntilItLetsGo) {
  TempFolder folder;
  auto first = std::make_unique<FolderLock>(folder / "quillorn.lock");
  ASSERT_EQ(first->state(), State::kOurs);
  // Another path to the same file names the same lock.
  FolderLock second(folder.path() / "." / "quillorn.lock");
  EXPECT_EQ(second.state(), State::kHeldByAnother);
  EXPECT_EQ(second.TryTake(), State::kHeldByAnother);
  EXPECT_EQ(second.Identity(), first->Identity());
  EXPECT_FALSE(second.Identity().empty());

  // Destroying the holder releases the lock. The object that was refused before can then take it
  // with TryTake, without being made anew.
  first.reset();
  EXPECT_EQ(second.TryTake(), State::kOurs);
}

TEST(FolderLock, AnotherFolderHasALockOfItsOwn) {
  TempFolder one;
  TempFolder two;
  FolderLock first(one / "quillorn.lock");
  FolderLock second(two / "quillorn.lock");
  EXPECT_EQ(first.state(), State::kOurs);
  EXPECT_EQ(second.state(), State::kOurs);
  EXPECT_NE(first.Identity(), second.Identity());
}

// A forked child inherits the parent's open descriptors, and one left open in it could keep the
// lock held after the holder has gone.
TEST(FolderLock, AProcessTheHolderStartedDoesNotKeepIt) {
  TempFolder folder;
  auto holder = std::make_unique<FolderLock>(folder / "quillorn.lock");
  ASSERT_EQ(holder->state(), State::kOurs);
  // The pipe closes when the child has run its program (close-on-exec).
  int started[2];
  ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent's own write end must be closed, or the read below would never see the end of the
  // pipe. A result of 0 means the child's copy is closed too.
  close(started[1]);
  char byte;
  ASSERT_EQ(read(started[0], &byte, 1), 0);
  close(started[0]);
  holder.reset();  // the holder ends; what it started runs on
  FolderLock next(folder / "quillorn.lock");
  EXPECT_EQ(next.state(), State::kOurs);
  // The sleep of 30 seconds outlasts the checks, so it is ended here and waited for, leaving no
  // zombie.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TEST(FolderLock, AFileThatCannotBeMadeIsNoLock) {
  TempFolder folder;
  FolderLock lock(folder / "missing-folder" / "quillorn.lock");
  EXPECT_EQ(lock.state(), State::kUnavailable);
  EXPECT_FALSE(lock.error().empty());
  EXPECT_TRUE(lock.Identity().empty());
}

}  // namespace
}  // namespace quillorn
