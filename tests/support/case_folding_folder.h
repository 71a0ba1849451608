// A folder on an exFAT file system, as on a USB stick: it ignores the letter
// case of names, so "beta.txt" and "Beta.txt" are one file. It is mounted
// through FUSE on a loop device over an image in a temporary folder, which
// needs root, /dev/fuse and Debian's exfat-fuse and exfatprogs; where that
// cannot be had, Mounted() is false and Why() says what was missing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quillorn::testing {

class CaseFoldingFolder {
 public:
  CaseFoldingFolder();
  ~CaseFoldingFolder();
  CaseFoldingFolder(const CaseFoldingFolder&) = delete;
  CaseFoldingFolder& operator=(const CaseFoldingFolder&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  // The folder; valid only when mounted.
  const std::filesystem::path& path() const { return mount_point_; }

 private:
  bool Run(const std::vector<std::string>& command, std::string* output = nullptr);

  TempFolder work_;
  std::filesystem::path mount_point_;
  std::string loop_device_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace quillorn::testing
