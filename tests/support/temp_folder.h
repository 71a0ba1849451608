// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillorn::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to `path` exactly, replacing what was there.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The bytes of `path`; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace quillorn::testing
