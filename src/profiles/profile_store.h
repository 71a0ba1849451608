// The profile folder as a whole: which profiles it holds, and removing one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/profile_file.h"

namespace quillorn {

// At most this many profiles are listed.
inline constexpr size_t kMaxListedProfiles = 501;

// The names of the profiles in `folder`: every regular file (or link to one)
// whose name ends in ".txt" in any letter case, less those four bytes, sorted
// bytewise; the first kMaxListedProfiles of them. ".txt" is the empty name.
// Sub-folders are not listed, nor names that ProfileNameProblem refuses
// (such a file could be neither read nor deleted). A missing or unreadable
// folder gives no names.
std::vector<std::string> ListProfileNames(const std::filesystem::path& folder);

// Whether the profile `name` has a file in `folder`.
bool ProfileExists(const std::filesystem::path& folder, std::string_view name);

// Removes the file of the profile `name`, and nothing else: the name is never
// a pattern, and a folder of that name is left alone.
ProfileFileResult DeleteProfileFile(const std::filesystem::path& folder, std::string_view name);

// What the profile editor's OK does to the profile `edited`: writes
// `profile` with its `choices` under its own title and, only once that has
// succeeded, removes the file of `edited` if it is another file. Whether the
// two names are one file is asked of the folder, never decided by comparing
// names: on a folder that ignores letter case, "beta" and "Beta" are one file.
struct ProfileReplaceResult {
  ProfileFileResult written;
  // Set when the edited profile's file was another file and its removal was
  // tried.
  std::optional<ProfileFileResult> removed;
};
ProfileReplaceResult ReplaceProfile(const std::filesystem::path& folder, std::string_view edited,
                                    const SiteProfile& profile, const FormChoices& choices = {});
// Its second step, once `bytes` were written as the profile `title`: removes
// the file of `edited` if it is another file; nothing when there was none to
// remove.
std::optional<ProfileFileResult> RemoveReplacedProfile(const std::filesystem::path& folder,
                                                       std::string_view edited,
                                                       std::string_view title,
                                                       std::string_view bytes);

// Whether the two paths name one file now: the same device and inode, or, on
// a file system that makes inode numbers up for each name it is asked about,
// `other` holding exactly `bytes`, which were just written to `path`.
bool NameOneFile(const std::filesystem::path& path, std::string_view bytes,
                 const std::filesystem::path& other);

}  // namespace quillorn
