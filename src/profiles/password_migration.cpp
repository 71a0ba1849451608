/*
 * Hands a password found in a profile file to the keyring and rewrites the file only in the
 * keyring's answer, so the file's copy stays until the keyring has confirmed.
 */
#include "profiles/password_migration.h"

#include <utility>

#include "profiles/profile_unwrap.h"

namespace quillorn {

std::optional<std::string> PasswordInFile(const RawProfileValues& raw) {
  std::string password;
  constexpr int kPasswordValue = SiteProfile::kFieldCount + 2;  // value 10, counted from 0
  // An empty value counts as no password, so a file already rewritten is not moved again.
  if (!UnwrapRawValue(raw.values[kPasswordValue], password) || password.empty()) {
    return std::nullopt;
  }
  return password;
}

void MovePasswordToKeyring(const std::filesystem::path& folder, const std::string& name,
                           const RawProfileValues& raw, ProfilePasswords& passwords,
                           std::function<void(const PasswordMove&)> done) {
  const std::optional<std::string> password = PasswordInFile(raw);
  if (!password) return;
  // The callback holds copies, since it may run after the caller's values are gone.
  passwords.Keep(name, *password, [folder, name, raw, done](const KeyringResult& kept) {
    PasswordMove move;
    move.keyring = kept;
    if (kept.Done()) {
      // The file is read again because it may have been edited during the wait, and writing the
      // old values would lose that edit.
      if (ReadProfileFile(folder, name) != raw) {
        move.file_changed = true;
      } else {
        SiteProfile profile;
        FormChoices choices;
        ApplyRawValues(raw, profile);
        ApplyChoiceValues(raw, choices);
        choices.Password.clear();
        move.rewritten = WriteProfileFileAs(folder, name, profile, choices);
      }
    }
    if (done) done(move);
  });
}

}  // namespace quillorn
