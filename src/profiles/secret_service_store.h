// Profile passwords in the desktop's Secret Service (GNOME Keyring, KWallet's
// Secret Service, ...) through libsecret. Each profile has one item in the
// default keyring, labelled `Quillorn password for profile “<name>”`, with the
// attributes application = "org.quillorn.Quillorn" and profile = the name.
//
// Calls are made on the main thread; every answer comes later, once, from the
// main loop (the GLib default main context), never from inside the call.
//
// How the keyring's outcomes become answers:
// - kDone: the keyring did it. A lookup that finds no item answers kDone with
//   nothing; a clear that finds no item answers kDone.
// - kNoKeyring: no session bus; no Secret Service on it, or it cannot be
//   started; the service stopped answering; the keyring that holds (or would
//   hold) the item stays locked because its unlock prompt was dismissed (or
//   could not be shown); there is no keyring at all and the prompt to make one
//   was dismissed.
// - kRefused: any other error the keyring answers with.
#pragma once

#include <string>

#include "profiles/password_store.h"

typedef struct _GCancellable GCancellable;

namespace quillorn {

class SecretServiceStore final : public PasswordStore {
 public:
  SecretServiceStore();
  // Cancels every call still pending (an unlock prompt it opened is
  // dismissed); their callbacks are never run, whatever the keyring answers
  // later. A store may thus go while the program exits mid-call, and a
  // callback may destroy the store that calls it.
  ~SecretServiceStore() override;
  SecretServiceStore(const SecretServiceStore&) = delete;
  SecretServiceStore& operator=(const SecretServiceStore&) = delete;

  // Text that is valid UTF-8 is kept as "text/plain", any other bytes as
  // "application/octet-stream"; either way the lookup gives back the bytes.
  void Store(const std::string& name, const std::string& password, Done done) override;
  void Lookup(const std::string& name, Found found) override;
  void Clear(const std::string& name, Done done) override;

 private:
  GCancellable* cancellable_;
};

}  // namespace quillorn
