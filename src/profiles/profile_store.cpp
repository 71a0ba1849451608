/*
 * Lists, checks, deletes and replaces the profile files of a folder. Listing, the existence test
 * and deletion each check a name before relying on it. Replacing writes the new file first and
 * only then removes the one under the edited name, unless both names reach the same file. A failed
 * deletion comes back as a result with words for the user.
 */
#include "profiles/profile_store.h"

#include <glib.h>
#include <glib/gi18n.h>
#include <glib/gstdio.h>
#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/translations.h"
#include "profiles/profile_name.h"

namespace quillorn {

std::vector<std::string> ListProfileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // An error, such as a folder that cannot be read, ends the loop and keeps the names found so
  // far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    std::string file_name = it->path().filename().string();
    if (!HasProfileExtension(file_name)) continue;
    std::error_code type_error;
    if (!it->is_regular_file(type_error)) continue;
    // Cuts the four bytes of the extension, which the test above has shown to be there; ".txt"
    // becomes the empty name.
    file_name.resize(file_name.size() - 4);
    if (ProfileNameProblem(file_name)) continue;
    names.push_back(std::move(file_name));
  }
  std::sort(names.begin(), names.end());
  // Cut after sorting, so the same names are kept whatever order the folder gives them in.
  if (names.size() > kMaxListedProfiles) names.resize(kMaxListedProfiles);
  return names;
}

bool ProfileExists(const std::filesystem::path& folder, std::string_view name) {
  if (ProfileNameProblem(name)) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(ProfileFilePath(folder, name), error);
}

ProfileFileResult DeleteProfileFile(const std::filesystem::path& folder, std::string_view name) {
  if (auto problem = ProfileNameProblem(name)) return {false, *problem};
  // unlink, unlike remove, never takes an (empty) folder.
  if (g_unlink(ProfileFilePath(folder, name).c_str()) != 0) {
    // Saved at once, since the calls below may change errno.
    int saved = errno;
    if (saved == ENOENT) return {false, _("The profile's file is already gone."), true};
    return {false, Printf(_("The profile's file could not be deleted: %s."), g_strerror(saved))};
  }
  return {true, {}};
}

bool NameOneFile(const std::filesystem::path& path, std::string_view bytes,
                 const std::filesystem::path& other) {
  GStatBuf a{}, b{};
  if (g_stat(path.c_str(), &a) != 0 || g_stat(other.c_str(), &b) != 0) return false;
  // One file under two names: a hard link, or two spellings in a folder that ignores letter case.
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  // Another device or size settles it without reading. Otherwise the contents decide: a file
  // holding exactly `bytes` counts as the same one.
  if (a.st_dev != b.st_dev || static_cast<size_t>(b.st_size) != bytes.size()) return false;
  gchar* held = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(other.c_str(), &held, &length, nullptr)) return false;
  const bool same = std::string_view(held, length) == bytes;
  // `held` belongs to this function and is freed only after the comparison, which reads it through
  // a view.
  g_free(held);
  return same;
}

ProfileReplaceResult ReplaceProfile(const std::filesystem::path& folder, std::string_view edited,
                                    const SiteProfile& profile, const FormChoices& choices) {
  ProfileReplaceResult result;
  result.written = WriteProfileFile(folder, profile, choices);
  // When writing fails, the file under the edited name is not removed and `removed` stays empty.
  if (!result.written) return result;
  result.removed =
      RemoveReplacedProfile(folder, edited, profile.Title, FormatProfileFile(profile, choices));
  return result;
}

std::optional<ProfileFileResult> RemoveReplacedProfile(const std::filesystem::path& folder,
                                                       std::string_view edited,
                                                       std::string_view title,
                                                       std::string_view bytes) {
  const std::filesystem::path written = ProfileFilePath(folder, title);
  const std::filesystem::path old = ProfileFilePath(folder, edited);
  std::error_code error;
  if (!std::filesystem::exists(old, error)) return std::nullopt;  // nothing left to remove
  // When the edited name still reaches the file just written, that file holds
  // the new values: removing it would lose the profile.
  if (NameOneFile(written, bytes, old)) return std::nullopt;
  return DeleteProfileFile(folder, edited);
}

}  // namespace quillorn
