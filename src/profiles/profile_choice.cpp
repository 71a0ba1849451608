/*
 * Makes the profile active first and settles its password afterwards, from the file or from an
 * answer that may come later.
 */
#include "profiles/profile_choice.h"

#include "profiles/password_migration.h"
#include "profiles/profile_file.h"
#include "profiles/profile_unwrap.h"

namespace quillorn {

bool ChooseProfile(const std::filesystem::path& folder, const std::string& name,
                   ProfileState& state) {
  const RawProfileValues raw = ReadProfileFile(folder, name);
  if (raw.Count() == 0) return false;
  ActivateProfile(raw, state);
  // Numbers this choice: if A was choice 4 and B is choice 5, A's late password finds 4 != 5 and
  // is dropped.
  const uint64_t choice = ++state.Choices;
  if (PasswordInFile(raw)) {
    MovePasswordToKeyring(folder, name, raw, *state.Passwords);
    return true;
  }
  // The callback refers to state, which must outlive the query.
  state.Passwords->Find(
      name, [&state, choice](const KeyringResult&, std::optional<std::string> password) {
        if (state.Choices == choice && password)
          state.ActiveChoices.Password = std::move(*password);
      });
  return true;
}

}  // namespace quillorn
