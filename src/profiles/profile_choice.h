// Choosing the active profile: "OK" in the profile list.
#pragma once

#include <filesystem>
#include <string>

#include "profiles/profile_state.h"

namespace quillorn {

// Reads the file of the profile `name` into the active profile and its form
// choices (ActivateProfile). Its password: one that an earlier version kept
// in the file is used at once and moved to the keyring
// (MovePasswordToKeyring); otherwise the active password is empty until the
// keyring's (or one held for this run) arrives, unless another profile was
// chosen meanwhile. False, and nothing changed, when the file gave no values.
bool ChooseProfile(const std::filesystem::path& folder, const std::string& name,
                   ProfileState& state);

}  // namespace quillorn
