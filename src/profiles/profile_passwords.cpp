/*
 * Finds, keeps and removes passwords through a replaceable keyring, with a map in memory for those
 * no keyring took. Keeping and removing bring the map in line with the keyring's answer before the
 * caller hears of it. An entry in the map wins over the keyring, so it has to go once the keyring
 * has stored or cleared that password. The keyring used when there is none queues its answers on
 * the main loop.
 */
#include "profiles/profile_passwords.h"

#include <glib.h>
#include <glib/gi18n.h>

#include <utility>

namespace quillorn {

namespace {

const char* const kHeldForThisRun = N_("The password is held until the program ends, not kept.");

}  // namespace

ProfilePasswords::ProfilePasswords() : keyring_(std::make_unique<NoKeyring>()) {}

ProfilePasswords::ProfilePasswords(std::unique_ptr<PasswordStore> keyring)
    : keyring_(std::move(keyring)) {}

// The keyring goes first, so that no answer reaches a half-destroyed object.
ProfilePasswords::~ProfilePasswords() { keyring_.reset(); }

void ProfilePasswords::UseKeyring(std::unique_ptr<PasswordStore> keyring) {
  // Destroys the old keyring but leaves the held passwords, which Find() keeps returning until
  // Keep() or Forget() erases them.
  keyring_ = std::move(keyring);
}

void ProfilePasswords::Find(const std::string& name, PasswordStore::Found found) {
  if (auto held = this_run_.find(name); held != this_run_.end()) {
    return found({KeyringAnswer::kNoKeyring, _(kHeldForThisRun)}, held->second);
  }
  keyring_->Lookup(name, [found = std::move(found)](const KeyringResult& result,
                                                    std::optional<std::string> password) {
    found(result, result.Done() ? std::move(password) : std::nullopt);
  });
}

void ProfilePasswords::Keep(const std::string& name, const std::string& password,
                            PasswordStore::Done done) {
  auto answered = [this, name, password, done = std::move(done)](const KeyringResult& result) {
    if (result.answer == KeyringAnswer::kDone) {
      // The keyring is up to date now; an older held password left here would hide that from
      // Find().
      this_run_.erase(name);
    } else if (result.answer == KeyringAnswer::kNoKeyring) {
      // An empty password is not held, since even an empty entry would count as a password in
      // Find().
      if (password.empty()) {
        this_run_.erase(name);
      } else {
        this_run_[name] = password;
      }
    }
    done(result);
  };
  if (password.empty()) {
    keyring_->Clear(name, std::move(answered));
  } else {
    keyring_->Store(name, password, std::move(answered));
  }
}

void ProfilePasswords::Forget(const std::string& name, PasswordStore::Found found) {
  keyring_->Lookup(name, [this, name, found = std::move(found)](const KeyringResult& looked_up,
                                                                std::optional<std::string> kept) {
    // Nothing has been erased yet, so a refusal leaves both places as they were.
    if (looked_up.answer == KeyringAnswer::kRefused) return found(looked_up, std::nullopt);
    std::optional<std::string> held;
    if (auto it = this_run_.find(name); it != this_run_.end()) held = it->second;
    if (looked_up.answer == KeyringAnswer::kNoKeyring) {
      this_run_.erase(name);
      return found(looked_up, std::move(held));
    }
    keyring_->Clear(name, [this, name, found, kept = std::move(kept),
                           held = std::move(held)](const KeyringResult& cleared) {
      if (!cleared.Done()) return found(cleared, std::nullopt);
      // Erased only after the keyring has cleared its own, so a failure there leaves the held
      // password too.
      this_run_.erase(name);
      // The held password is handed back before the keyring's, as Find() would have given it.
      found(cleared, held ? held : kept);
    });
  });
}

bool ProfilePasswords::HeldForThisRunOnly(const std::string& name) const {
  return this_run_.count(name) > 0;
}

NoKeyring::~NoKeyring() { *alive_ = false; }

void NoKeyring::Answer(std::function<void()> answer) {
  struct Pending {
    std::weak_ptr<bool> alive;
    std::function<void()> answer;
  };
  // The last function frees the Pending whether or not its answer ran. Default priority keeps the
  // answer from waiting behind idle work.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        // Skipped once the keyring is destroyed, since callbacks from ProfilePasswords hold a
        // pointer to the object that owned it.
        if (auto alive = pending->alive.lock(); alive && *alive) pending->answer();
        return G_SOURCE_REMOVE;
      },
      new Pending{alive_, std::move(answer)},
      [](gpointer data) { delete static_cast<Pending*>(data); });
}

namespace {

KeyringResult NoKeyringAnswer() {
  return {KeyringAnswer::kNoKeyring, _("No keyring answers on this desktop.")};
}

}  // namespace

void NoKeyring::Store(const std::string&, const std::string&, Done done) {
  Answer([done = std::move(done)] { done(NoKeyringAnswer()); });
}

void NoKeyring::Lookup(const std::string&, Found found) {
  Answer([found = std::move(found)] { found(NoKeyringAnswer(), std::nullopt); });
}

void NoKeyring::Clear(const std::string&, Done done) {
  Answer([done = std::move(done)] { done(NoKeyringAnswer()); });
}

}  // namespace quillorn
