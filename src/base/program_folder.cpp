/*
 * Locates the executable's folder through /proc.
 */
#include "base/program_folder.h"

#include <system_error>

namespace quillorn {

std::filesystem::path RunningProgramFolder() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // With `error` passed, failure here gives an empty path, not an exception.
  if (error || exe.empty()) return std::filesystem::current_path(error);
  return exe.parent_path();
}

}  // namespace quillorn
