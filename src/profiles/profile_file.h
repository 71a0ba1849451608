// Reading and writing one profile file in the profile folder.
#pragma once

#include <filesystem>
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
// which leaves the password out), named after its Title, replacing a file of
// that name. The new file takes the old one's place in one step: after a
// failure the old file is as it was and no part of the new one is left behind.
ProfileFileResult WriteProfileFile(const std::filesystem::path& folder, const SiteProfile& profile,
                                   const FormChoices& choices = {});
// The same, into the file of the profile `name`, whatever its Title says.
ProfileFileResult WriteProfileFileAs(const std::filesystem::path& folder, std::string_view name,
                                     const SiteProfile& profile, const FormChoices& choices);

}  // namespace quillorn
