// A Secret Service of the test's own: a private session bus (dbus-daemon),
// and on it, unless asked otherwise, a throwaway GNOME Keyring whose login
// keyring is unlocked. The test process's DBUS_SESSION_BUS_ADDRESS points at
// that bus, so GDBus and libsecret use it.
//
// GDBus and libsecret keep their session bus connection for the life of the
// process, so a process makes one TestKeyring and keeps it for all its tests:
// a second one throws.
//
// The bus can start nothing from the system's service files, so no keyring
// and no prompter is started behind the test's back: with no prompter, each
// prompt the keyring opens (to unlock a keyring, to make one) is dismissed at
// once, as a user would dismiss it. The test needs no display.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "profiles/password_store.h"
#include "support/temp_folder.h"

namespace quillorn::testing {

enum class KeyringState {
  kUnlocked,   // a login keyring, unlocked, that is the default keyring
  kUncreated,  // the keyring service runs, but holds no keyring yet
  kAbsent,     // the bus only: no Secret Service answers
};

// An item as `secret-tool search` shows it.
struct OutsideItem {
  std::string label;
  std::string secret;  // up to its first line break
  std::string schema;
};

class TestKeyring {
 public:
  explicit TestKeyring(KeyringState state = KeyringState::kUnlocked);
  // Ends the keyring and the bus and removes their folders.
  ~TestKeyring();
  TestKeyring(const TestKeyring&) = delete;
  TestKeyring& operator=(const TestKeyring&) = delete;

  const std::string& address() const { return address_; }
  // The process's keyring; it must have been made.
  static TestKeyring& Current();

  // Restarts the keyring service without unlocking: the login keyring is then
  // locked, and stays so. Only before the process's first call to the
  // keyring: libsecret keeps its session with the service it first talks to.
  void Lock();
  // Gives the bus a service file for org.freedesktop.secrets whose program
  // fails, as when the keyring is installed but cannot start.
  void OfferBrokenService();

  // From outside the process, through secret-tool on this bus.
  // The secret of the item whose attribute "profile" is `name` (and whose
  // attribute "folder" is `folder`, unless it is empty).
  std::optional<std::string> LookupFromOutside(const std::string& name,
                                               const std::string& folder = "") const;
  // Every item whose attribute "profile" is `name` (and "folder" `folder`).
  std::vector<OutsideItem> SearchFromOutside(const std::string& name,
                                             const std::string& folder = "") const;
  // Stores an item with `attributes` (name, value, name, value, ...).
  bool StoreFromOutside(const std::vector<std::string>& attributes, const std::string& label,
                        const std::string& secret) const;

  // What the keyring service wrote on its error output, for failure messages.
  std::string DaemonLog() const;

 private:
  void StartBus();
  void StartDaemon(bool unlock);
  void StopDaemon();
  bool SecretsOwned() const;
  bool RunTool(const std::vector<std::string>& command, const std::string& input,
               std::string* output) const;

  TempFolder folder_;
  std::string address_;
  GSubprocess* bus_ = nullptr;
  GSubprocess* daemon_ = nullptr;
  GDBusConnection* connection_ = nullptr;
};

// Calls to a PasswordStore, each run on the main loop until it answers. Every
// answer is counted, so that a test can check at its end that each call
// answered once, from the main loop, and not from inside the call.
class AnsweredCalls {
 public:
  struct Answer {
    bool answered = false;  // within the timeout
    KeyringResult result;
    std::optional<std::string> password;
    std::chrono::milliseconds waited{};
  };

  explicit AnsweredCalls(std::chrono::milliseconds timeout = std::chrono::seconds(20))
      : timeout_(timeout) {}

  Answer Store(PasswordStore& store, const std::string& name, const std::string& password);
  Answer Lookup(PasswordStore& store, const std::string& name);
  Answer Clear(PasswordStore& store, const std::string& name);

  // What went wrong with the answers so far, in words; empty when nothing did.
  // Check it after a later call has answered, so that a second answer to an
  // earlier call has had its chance to come.
  std::string Faults() const;

 private:
  struct Record {
    int answers = 0;
    bool inside_call = false;
    bool off_main_loop = false;
    KeyringResult result;
    std::optional<std::string> password;
  };
  Answer Await(const std::shared_ptr<Record>& record, const std::shared_ptr<bool>& calling);
  void Note(Record& record, bool calling);

  std::chrono::milliseconds timeout_;
  std::vector<std::shared_ptr<Record>> records_;
};

// Defined by a GUI test binary whose keyring is locked
// (quillorn_gui_test(<name> KEYRING kLocked ...)): stores, from outside, the
// items that the keyring holds when it locks, before the test's first call.
void StoreBeforeLocking(TestKeyring& keyring);

// Runs the default main context until `done` holds, or `timeout` passes;
// whether `done` held.
bool RunMainLoopUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace quillorn::testing
