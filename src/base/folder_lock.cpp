#include "base/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quillorn {

FolderLock::FolderLock(std::filesystem::path file) : file_(std::move(file)) {
  // Read-only is enough to lock, and opens a file another user made.
  // Close-on-exec: a process the program starts must not keep the lock alive
  // after the program has ended.
  fd_ = ::open(file_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    error_ = std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    return;
  }
  identity_ = std::to_string(static_cast<unsigned long long>(info.st_dev)) + "_" +
              std::to_string(static_cast<unsigned long long>(info.st_ino));
  state_ = State::kHeldByAnother;
  TryTake();
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

FolderLock::State FolderLock::TryTake() {
  if (state_ != State::kHeldByAnother) return state_;
  int result;
  do {
    result = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    state_ = State::kOurs;
  } else if (errno != EWOULDBLOCK) {
    // A file system that cannot lock.
    error_ = std::strerror(errno);
    state_ = State::kUnavailable;
  }
  return state_;
}

}  // namespace quillorn
