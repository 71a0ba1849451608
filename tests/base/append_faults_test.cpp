// Appending when the disk fails at the last moment: a flush to the disk, or
// the taking back after it, fails. This binary stands in for the C library's
// fsync, ftruncate and close, for the program's code linked into it, and
// makes them fail on request.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "base/text_file.h"
#include "support/temp_folder.h"

namespace {
int fail_fsync = 0;
int fail_ftruncate = 0;
int fail_close = 0;
}  // namespace

extern "C" int fsync(int fd) {
  if (fail_fsync != 0) {
    errno = fail_fsync;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int ftruncate(int fd, off_t length) {
  if (fail_ftruncate != 0) {
    errno = fail_ftruncate;
    return -1;
  }
  return static_cast<int>(syscall(SYS_ftruncate, fd, length));
}

extern "C" int close(int fd) {
  const int result = static_cast<int>(syscall(SYS_close, fd));
  if (fail_close != 0 && result == 0) {
    errno = fail_close;
    return -1;
  }
  return result;
}

namespace quillorn {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

struct Faults {
  Faults(int fsync_error, int ftruncate_error, int close_error) {
    fail_fsync = fsync_error;
    fail_ftruncate = ftruncate_error;
    fail_close = close_error;
  }
  ~Faults() { fail_fsync = fail_ftruncate = fail_close = 0; }
};

TEST(AppendToFile, AFailedFlushTakesTheBytesBackSoARetryAddsThemOnce) {
  TempFolder folder;
  WriteFile(folder / "links.txt", "http://old.example\r\n");
  {
    Faults faults(EIO, 0, 0);
    const AppendResult result = AppendToFile(folder / "links.txt", "http://new.example\r\n");
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.file_as_before);
    EXPECT_NE(result.error.find("Input/output"), std::string::npos) << result.error;
  }
  EXPECT_EQ(ReadFile(folder / "links.txt"), "http://old.example\r\n");
  ASSERT_TRUE(AppendToFile(folder / "links.txt", "http://new.example\r\n"));
  EXPECT_EQ(ReadFile(folder / "links.txt"), "http://old.example\r\nhttp://new.example\r\n");
}

TEST(AppendToFile, AFailedFlushTakesBackTheLineEndAddedBeforeTheBytes) {
  TempFolder folder;
  WriteFile(folder / "links.txt", "http://old.example");
  {
    Faults faults(EIO, 0, 0);
    const AppendResult result = AppendToFile(folder / "links.txt", "http://new.example\r\n");
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.file_as_before);
  }
  EXPECT_EQ(ReadFile(folder / "links.txt"), "http://old.example");
  ASSERT_TRUE(AppendToFile(folder / "links.txt", "http://new.example\r\n"));
  EXPECT_EQ(ReadFile(folder / "links.txt"), "http://old.example\r\nhttp://new.example\r\n");
}

TEST(AppendToFile, WhatCouldNotBeTakenBackIsSaid) {
  TempFolder folder;
  WriteFile(folder / "links.txt", "old\r\n");
  Faults faults(EIO, EIO, 0);
  const AppendResult result = AppendToFile(folder / "links.txt", "new\r\n");
  EXPECT_FALSE(result);
  EXPECT_FALSE(result.file_as_before);
}

TEST(AppendToFile, ACloseThatFailsAfterTheFlushKeepsTheAppend) {
  TempFolder folder;
  WriteFile(folder / "links.txt", "old\r\n");
  {
    Faults faults(0, 0, EIO);
    EXPECT_TRUE(AppendToFile(folder / "links.txt", "new\r\n"));
  }
  EXPECT_EQ(ReadFile(folder / "links.txt"), "old\r\nnew\r\n");
}

}  // namespace
}  // namespace quillorn
