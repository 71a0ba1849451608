/*
 * Decides which names may become files and finds the file for a name, whatever the letter case of
 * its extension. The path is built by plain joining, so a name has to pass the check first to stay
 * inside the folder.
 */
#include "profiles/profile_name.h"

#include <glib.h>
#include <glib/gi18n.h>
#include <system_error>

namespace quillorn {

namespace {
constexpr std::string_view kExtension = ".txt";
}

std::optional<std::string> ProfileNameProblem(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) {
    return _("A profile title cannot contain a NUL character.");
  }
  if (name.find_first_of("/\\") != std::string_view::npos) {
    return _("A profile title cannot contain \"/\" or \"\\\".");
  }
  if (name == "." || name == "..") return _("A profile title cannot be \".\" or \"..\".");
  return std::nullopt;
}

std::filesystem::path ProfileFilePath(const std::filesystem::path& folder, std::string_view name) {
  std::string file_name = std::string(name) + std::string(kExtension);
  char* letters = file_name.data() + name.size() + 1;  // the "txt"
  // Bit i of the mask raises letter i; mask 0, the plain ".txt", comes first.
  for (int mask = 0; mask < 8; ++mask) {
    // Mask 1 gives "Txt", mask 4 "txT" and mask 7 "TXT".
    for (int i = 0; i < 3; ++i) letters[i] = ((mask >> i) & 1) ? "TXT"[i] : "txt"[i];
    std::error_code error;
    std::filesystem::path candidate = folder / file_name;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  // Built anew, as `file_name` now ends in ".TXT" from the last try.
  return folder / (std::string(name) + std::string(kExtension));
}

bool HasProfileExtension(std::string_view file_name) {
  // The length test keeps the start of the comparison from falling before the name's first byte.
  return file_name.size() >= kExtension.size() &&
         g_ascii_strncasecmp(file_name.data() + file_name.size() - kExtension.size(),
                             kExtension.data(), kExtension.size()) == 0;
}

}  // namespace quillorn
