// Reading and writing one profile file in the profile folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "profiles/form_choices.h"
#include "profiles/profile_format.h"
#include "profiles/site_profile.h"

namespace quillorn {

// The outcome of changing a profile file. On failure `reason` says why in one
// plain sentence that a dialog can show.
struct ProfileFileResult {
  bool ok = false;
  std::string reason;
  // A delete that failed because the file was not there any more.
  bool already_gone = false;

  explicit operator bool() const { return ok; }
};

// The raw values of the profile `name` in `folder`. A file that cannot be
// opened, or an unusable name, gives no values; a read failure part-way keeps
// the values stored until then.
RawProfileValues ReadProfileFile(const std::filesystem::path& folder, std::string_view name);

// Writes the file of the profile and its form choices (FormatProfileFile,
// which leaves the password out unless told otherwise), named after its
// Title, replacing a file of that name. The new file takes the old one's place
// in one step: after a failure the old file is as it was and no part of the
// new one is left behind. A file that is a symbolic link (into a synced
// folder, say) is written through: the file it leads to gets the new bytes,
// and the link stays.
ProfileFileResult WriteProfileFile(const std::filesystem::path& folder, const SiteProfile& profile,
                                   const FormChoices& choices = {},
                                   FilePassword password = FilePassword::kLeftOut);
// The same, into the file of the profile `name`, whatever its Title says.
ProfileFileResult WriteProfileFileAs(const std::filesystem::path& folder, std::string_view name,
                                     const SiteProfile& profile, const FormChoices& choices,
                                     FilePassword password = FilePassword::kLeftOut);

// The bytes of the file of the profile `name`, to put back later; nothing when
// it has no file (or it cannot be read).
std::optional<std::string> ReadProfileBytes(const std::filesystem::path& folder,
                                            std::string_view name);
// Puts the file of the profile `name` back as it was when ReadProfileBytes
// gave `bytes`, written as WriteProfileFile writes; with nothing, removes it.
ProfileFileResult RestoreProfileFile(const std::filesystem::path& folder, std::string_view name,
                                     const std::optional<std::string>& bytes);

}  // namespace quillorn
