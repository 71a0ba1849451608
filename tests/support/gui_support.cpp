#include "support/gui_support.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include <glib.h>

#include "directories/directory_list_file.h"
#include "support/temp_folder.h"

namespace quillorn::testing {

namespace fs = std::filesystem;

const ProgramFiles& TestProgramFiles() {
  static std::unique_ptr<TempFolder> folder;
  static ProgramFiles files;
  if (!folder) {
    folder = std::make_unique<TempFolder>();
    const fs::path built = QUILLORN_PROGRAM_DIR;
    fs::copy(built / "quillornhelp.html", folder->path() / "quillornhelp.html");
    fs::create_directory(folder->path() / "webext");
    fs::copy(built / "webext", folder->path() / "webext", fs::copy_options::recursive);
    files.folder = folder->path();
    std::atexit([] { folder.reset(); });
  }
  return files;
}

void ResetProgramFolder(const std::vector<std::string>& addresses, const std::string& added_links) {
  const ProgramFiles& files = TestProgramFiles();
  std::string error;
  auto bytes = EncodeDirectoryList(addresses, &error);
  if (!bytes) throw std::runtime_error(error);
  WriteFile(files.DirectoryList(), *bytes);
  WriteFile(files.AddedLinks(), added_links);
  fs::remove_all(files.ProfileFolder());
  fs::create_directory(files.ProfileFolder());
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

void RunFor(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

}  // namespace quillorn::testing
