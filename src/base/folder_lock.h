// A lock on one file of the program folder, held by one running copy of the
// program at a time. The kernel lets it go when the copy ends, however it
// ends: a crash leaves no stale lock behind.
#pragma once

#include <filesystem>
#include <string>

namespace quillorn {

class FolderLock {
 public:
  enum class State {
    kOurs,           // this copy holds the lock
    kHeldByAnother,  // another running copy holds it
    kUnavailable,    // the file cannot be opened (a read-only folder): no lock at all
  };

  // Opens `file`, creating it when missing, and tries once to take the lock.
  explicit FolderLock(std::filesystem::path file);
  // Lets the lock go.
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Tries again to take a lock that another copy held.
  State TryTake();
  State state() const { return state_; }
  // Why the file could not be opened (kUnavailable).
  const std::string& error() const { return error_; }
  // Names the locked file whichever path led to it (its device and inode),
  // in letters, digits and underscores; empty when it is unavailable.
  const std::string& Identity() const { return identity_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  State state_ = State::kUnavailable;
  std::string error_;
  std::string identity_;
};

}  // namespace quillorn
