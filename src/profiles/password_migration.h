// Moving a password out of a profile file. An earlier version kept the
// password in the file, as value 10; the program now keeps it in the keyring
// and the file never holds it. The first time the program reads such a file,
// the password goes to the keyring and, only once the keyring confirms, the
// file is rewritten without it. No step loses the password or the profile.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "profiles/password_store.h"
#include "profiles/profile_file.h"
#include "profiles/profile_format.h"
#include "profiles/profile_passwords.h"

namespace quillorn {

// The password a profile file holds as value 10; none when it holds none.
std::optional<std::string> PasswordInFile(const RawProfileValues& raw);

struct PasswordMove {
  // What the keyring said. Unless it kept the password (kDone), the file was
  // left as it was: with kNoKeyring the password is held for this run.
  KeyringResult keyring;
  // Set once the file was rewritten, or its rewrite tried: a failed rewrite
  // leaves the file as it was, and the next read moves the password again.
  std::optional<ProfileFileResult> rewritten;
  // The file no longer gave the values it was read with (the user changed
  // it meanwhile), so it was left alone.
  bool file_changed = false;
};

// Moves the password that `raw`, the values read from the file of the
// profile `name` in `folder`, holds into the keyring, then rewrites the file
// without it if the file still gives `raw`. The rewritten file holds the
// values the program reads from it, the password left out. Does nothing, and
// does not call `done`, when `raw` holds no password.
void MovePasswordToKeyring(const std::filesystem::path& folder, const std::string& name,
                           const RawProfileValues& raw, ProfilePasswords& passwords,
                           std::function<void(const PasswordMove&)> done = nullptr);

}  // namespace quillorn
