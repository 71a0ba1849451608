// Profile passwords in the desktop's Secret Service (GNOME Keyring, KWallet's
// Secret Service, ...) through libsecret. Each profile of each program folder
// has one item in the default keyring, labelled
// `Quillorn password for profile “<name>”`, with the attributes
// application = "org.quillorn.Quillorn", profile = the name, and folder = the
// program folder's absolute path (its file URI where the path is not UTF-8):
// two program folders with a profile of one name keep two passwords.
//
// An earlier version stored items without the folder attribute. The first
// program folder that looks up such a profile's password takes its item
// over: a lookup that finds no item of its own but an earlier one stores the
// password anew under its folder, then removes the earlier item. Storing and
// clearing never touch an earlier item.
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

#include <filesystem>
#include <string>

#include "profiles/password_store.h"

typedef struct _GCancellable GCancellable;

namespace quillorn {

class SecretServiceStore final : public PasswordStore {
 public:
  // The store of the program in `program_folder`, an absolute path.
  explicit SecretServiceStore(const std::filesystem::path& program_folder);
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
  std::string folder_;  // the folder attribute of this program folder's items
};

}  // namespace quillorn
