#include "profiles/profile_store.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <algorithm>
#include <cerrno>
#include <system_error>

#include "profiles/profile_name.h"

namespace quillorn {

std::vector<std::string> ListProfileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    std::string file_name = it->path().filename().string();
    if (!HasProfileExtension(file_name)) continue;
    std::error_code type_error;
    if (!it->is_regular_file(type_error)) continue;
    file_name.resize(file_name.size() - 4);
    if (ProfileNameProblem(file_name)) continue;
    names.push_back(std::move(file_name));
  }
  std::sort(names.begin(), names.end());
  if (names.size() > kMaxListedProfiles) names.resize(kMaxListedProfiles);
  return names;
}

ProfileFileResult DeleteProfileFile(const std::filesystem::path& folder, std::string_view name) {
  if (auto problem = ProfileNameProblem(name)) return {false, *problem};
  // unlink, unlike remove, never takes an (empty) folder.
  if (g_unlink(ProfileFilePath(folder, name).c_str()) != 0) {
    int saved = errno;
    if (saved == ENOENT) return {false, "The profile's file is already gone."};
    return {false,
            std::string("The profile's file could not be deleted: ") + g_strerror(saved) + "."};
  }
  return {true, {}};
}

ProfileFileResult ReplaceProfile(const std::filesystem::path& folder, std::string_view edited,
                                 const SiteProfile& profile) {
  ProfileFileResult written = WriteProfileFile(folder, profile);
  if (!written) return written;
  // When the title still names the edited profile's file, that file already
  // holds the new values: deleting it could only lose it.
  if (ProfileFilePath(folder, edited) != ProfileFilePath(folder, profile.Title)) {
    DeleteProfileFile(folder, edited);
  }
  return written;
}

}  // namespace quillorn
