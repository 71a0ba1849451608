// Where profile passwords are kept: the desktop's keyring, one item for each
// profile of the program folder, found by the profile's name. Every call
// answers once, later, on the main loop: an unlock prompt may stand between
// the call and its answer, and the window goes on meanwhile.
//
// A password is bytes, kept exactly. It is never logged, and no answer's
// reason holds it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillorn {

enum class KeyringAnswer {
  kDone,       // the keyring did what was asked
  kNoKeyring,  // no keyring answers: none runs, or the user dismissed its unlock prompt
  kRefused,    // the keyring answered with an error
};

struct KeyringResult {
  KeyringAnswer answer = KeyringAnswer::kDone;
  // For kNoKeyring and kRefused: why, in one plain sentence a message can show.
  std::string reason;

  bool Done() const { return answer == KeyringAnswer::kDone; }
};

class PasswordStore {
 public:
  using Done = std::function<void(const KeyringResult&)>;
  using Found = std::function<void(const KeyringResult&, std::optional<std::string> password)>;

  virtual ~PasswordStore() = default;

  // Keeps `password` as the password of the profile `name`, replacing the one
  // it had.
  virtual void Store(const std::string& name, const std::string& password, Done done) = 0;
  // The password kept for the profile `name`: nothing, with kDone, when the
  // keyring has none for it.
  virtual void Lookup(const std::string& name, Found found) = 0;
  // Removes the password of the profile `name`; kDone also when there was none.
  virtual void Clear(const std::string& name, Done done) = 0;
};

}  // namespace quillorn
