// The folder in which a fuzz target writes its input as a file: one per
// process (named after the process id, in /dev/shm or else the temp folder),
// made on first use and removed when the process exits, so the runs do not
// leave a file per input behind.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace quillorn::fuzz {

inline const std::filesystem::path& TempFolder() {
  // Never destroyed, so that the exit handler still finds it.
  static const std::filesystem::path* const folder = [] {
    // In memory where there is such a folder: rewriting a file on a disk file
    // system can wait for the disk, and that slows every run down.
    const std::filesystem::path base =
        ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto* path = new std::filesystem::path(base / ("quillorn-fuzz-" + std::to_string(::getpid())));
    std::filesystem::create_directories(*path);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(TempFolder(), ignored);
    });
    return path;
  }();
  return *folder;
}

// Writes `bytes` to the file `name` of the temp folder, replacing what it held.
inline std::filesystem::path WriteTempFile(const char* name, std::string_view bytes) {
  std::filesystem::path path = TempFolder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
  return path;
}

}  // namespace quillorn::fuzz
