// The profiles' passwords as the rest of the program sees them: kept in the
// keyring (password_store.h) and, while no keyring answers, held for this run
// only, never in a file. Every call answers once, on the main loop; one that
// needs no keyring may answer before it returns.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "profiles/password_store.h"

namespace quillorn {

class ProfilePasswords {
 public:
  // Without a keyring: every password is held for this run only.
  ProfilePasswords();
  explicit ProfilePasswords(std::unique_ptr<PasswordStore> keyring);
  ~ProfilePasswords();
  ProfilePasswords(const ProfilePasswords&) = delete;
  ProfilePasswords& operator=(const ProfilePasswords&) = delete;

  // From now on passwords are kept in `keyring`; the calls still waiting on
  // the one before are dropped.
  void UseKeyring(std::unique_ptr<PasswordStore> keyring);

  // The password of the profile `name`: one held for this run (then the
  // answer is kNoKeyring, since no keyring keeps it), else the keyring's. With
  // kNoKeyring and nothing held, or with kRefused, the password is none.
  void Find(const std::string& name, PasswordStore::Found found);

  // Keeps `password` for the profile `name`; an empty one removes the one it
  // had. kDone: the keyring keeps it. kNoKeyring: it is held for this run and
  // lost when the program ends. kRefused: nothing changed.
  void Keep(const std::string& name, const std::string& password, PasswordStore::Done done);

  // Removes the password of the profile `name`, wherever it is; `found` gets
  // the password removed, if there was one, so that it can be put back. With
  // kRefused nothing changed.
  void Forget(const std::string& name, PasswordStore::Found found);

  // Whether a password is held for this run only for the profile `name`.
  bool HeldForThisRunOnly(const std::string& name) const;

 private:
  std::unique_ptr<PasswordStore> keyring_;
  // Passwords typed while no keyring answered, by profile name.
  std::map<std::string, std::string> this_run_;
};

// A keyring that never answers but to say that there is none, as on a desktop
// without a Secret Service. It answers on the main loop, as a real keyring
// does; answers still pending when it goes are dropped.
class NoKeyring final : public PasswordStore {
 public:
  ~NoKeyring() override;
  void Store(const std::string& name, const std::string& password, Done done) override;
  void Lookup(const std::string& name, Found found) override;
  void Clear(const std::string& name, Done done) override;

 private:
  void Answer(std::function<void()> answer);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillorn
