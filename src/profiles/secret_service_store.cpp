#include "profiles/secret_service_store.h"

#include <gio/gio.h>
#include <glib/gi18n.h>
#include <libsecret/secret.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/translations.h"

namespace quillorn {
namespace {

constexpr char kApplication[] = "org.quillorn.Quillorn";
constexpr char kFolder[] = "folder";

constexpr const char* kNoService = N_("No keyring service answers on this desktop's session bus.");
constexpr const char* kCannotStart = N_("The desktop's keyring service could not be started.");
constexpr const char* kNoBus = N_("The desktop's session bus cannot be reached.");
constexpr const char* kLocked = N_("The keyring is locked, and it was not unlocked.");
constexpr const char* kNoCollection =
    N_("There is no keyring to keep the password in, and none was made.");
constexpr const char* kRefusedPlain = N_("The keyring answered with an error.");

// The schema's name is written on every item (as "xdg:schema") but not
// matched: GNOME Keyring hides that attribute while a keyring is locked, so a
// search that names it finds nothing there, and no unlock prompt is shown (a
// locked keyring would look empty). The "application" attribute keeps the
// program's items apart from other programs' instead.
SecretSchema MakeSchema() {
  SecretSchema schema{};
  schema.name = "org.quillorn.Quillorn.ProfilePassword";
  schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
  schema.attributes[0] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {"profile", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[2] = {kFolder, SECRET_SCHEMA_ATTRIBUTE_STRING};
  return schema;
}

const SecretSchema* Schema() {
  static const SecretSchema schema = MakeSchema();
  return &schema;
}

// A profile name is bytes, but attributes and labels are D-Bus strings, which
// must be UTF-8: a name that is not is made valid (each bad byte becomes
// U+FFFD), so two names that differ only in their invalid bytes share an item.
std::string ValidName(const std::string& name) {
  gchar* valid = g_utf8_make_valid(name.c_str(), -1);
  std::string text(valid);
  g_free(valid);
  return text;
}

std::string Label(const std::string& name) {
  return "Quillorn password for profile \u201c" + ValidName(name) + "\u201d";
}

// The program folder as its items name it: its path, or, where the path is
// not UTF-8, its file URI, whose escapes keep every byte apart (a path starts
// with "/", a URI with "file:", so the two never meet).
std::string FolderAttribute(const std::filesystem::path& folder) {
  const std::string path = folder.string();
  if (g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) return path;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri != nullptr ? uri : ValidName(path);
  g_free(uri);
  return text;
}

GHashTable* NewAttributes(const std::string& name) {
  GHashTable* attributes = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free);
  g_hash_table_insert(attributes, const_cast<char*>("application"), g_strdup(kApplication));
  g_hash_table_insert(attributes, const_cast<char*>("profile"), g_strdup(ValidName(name).c_str()));
  return attributes;
}

// The password as the keyring keeps it: text that is valid UTF-8 as
// "text/plain", any other bytes as "application/octet-stream".
SecretValue* NewSecretValue(const std::string& password) {
  const bool text = g_utf8_validate(password.data(), static_cast<gssize>(password.size()), nullptr);
  return secret_value_new(password.data(), static_cast<gssize>(password.size()),
                          text ? "text/plain" : "application/octet-stream");
}

// One call on its way through libsecret. It holds what its answer needs, so
// that it outlives the store when the store goes first.
struct Call {
  Call(GCancellable* store_cancellable, const std::string& folder, const std::string& name)
      : cancellable(G_CANCELLABLE(g_object_ref(store_cancellable))),
        attributes(NewAttributes(name)),
        any_folder(NewAttributes(name)),
        folder(folder),
        label(Label(name)) {
    g_hash_table_insert(attributes, const_cast<char*>(kFolder), g_strdup(folder.c_str()));
  }
  ~Call() {
    if (earlier != nullptr) g_object_unref(earlier);
    g_hash_table_unref(any_folder);
    g_hash_table_unref(attributes);
    g_object_unref(cancellable);
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  GCancellable* cancellable;  // the store's: cancelled when the store goes
  GHashTable* attributes;     // this program folder's item of the profile
  GHashTable* any_folder;     // the profile's items of every program folder, and earlier ones
  std::string folder;
  std::string label;
  PasswordStore::Done done;
  PasswordStore::Found found;
  std::string password;  // for Store: kept out of the reason
  // For Lookup: whether the search has asked to unlock, and the earlier
  // version's item being taken over.
  bool unlock_asked = false;
  SecretItem* earlier = nullptr;
};

// Takes a call back from libsecret: nothing when its store has gone, since
// then nobody waits for the answer.
std::unique_ptr<Call> Resume(gpointer data) {
  std::unique_ptr<Call> call(static_cast<Call*>(data));
  if (g_cancellable_is_cancelled(call->cancellable)) return nullptr;
  return call;
}

// The error's message, without D-Bus's error name, and without a closing
// full stop, to be set in a sentence.
std::string Detail(const GError* error) {
  GError* copy = g_error_copy(error);
  g_dbus_error_strip_remote_error(copy);
  gchar* valid = g_utf8_make_valid(copy->message, -1);
  std::string detail(valid);
  g_free(valid);
  g_error_free(copy);
  while (!detail.empty() && (detail.back() == '.' || detail.back() == ' ')) detail.pop_back();
  return detail;
}

// What `error` means for the caller. `storing`: the call made an item.
KeyringResult FromError(const GError* error, bool storing, std::string_view password) {
  const auto no_keyring = [](const char* reason) {
    return KeyringResult{KeyringAnswer::kNoKeyring, reason};
  };
  // An unlock prompt that was dismissed, or could not be shown at all, leaves
  // the keyring locked: storing then fails with IsLocked. (Looking up and
  // clearing find the item still locked instead; see below.)
  if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return no_keyring(_(kLocked));
  }
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_NO_SERVER:
        return no_keyring(_(kNoService));
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FORK_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_SETUP_FAILED:
      case G_DBUS_ERROR_SPAWN_CONFIG_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
      case G_DBUS_ERROR_SPAWN_FILE_INVALID:
      case G_DBUS_ERROR_SPAWN_NO_MEMORY:
        return no_keyring(_(kCannotStart));
      case G_DBUS_ERROR_UNKNOWN_METHOD:
      case G_DBUS_ERROR_UNKNOWN_OBJECT:
        // With no keyring at all, libsecret asks the service to make the
        // default one; when that prompt is dismissed, the item is then made
        // in a keyring that does not exist (GNOME Keyring answers
        // UnknownMethod, "Object does not exist at path").
        if (storing) return no_keyring(_(kNoCollection));
        break;
      default:
        break;
    }
  } else if (error->domain == G_IO_ERROR && error->code != G_IO_ERROR_DBUS_ERROR) {
    // Errors of the connection itself: no bus address and none can be
    // launched, a socket that is not there, a bus that closed, a call that
    // timed out. (Errors the service answers with come as G_DBUS_ERROR,
    // SECRET_ERROR or G_IO_ERROR_DBUS_ERROR.)
    return no_keyring(error->code == G_IO_ERROR_TIMED_OUT ? _(kNoService) : _(kNoBus));
  }
  std::string reason = Printf(_("The keyring answered with an error: %s."), Detail(error).c_str());
  // The service wrote this message; make sure it does not repeat the password.
  if (!password.empty() && reason.find(password) != std::string::npos) reason = _(kRefusedPlain);
  return {KeyringAnswer::kRefused, reason};
}

KeyringResult Locked() { return {KeyringAnswer::kNoKeyring, _(kLocked)}; }

bool AnyItem(GAsyncResult* result, GError** error) {
  GList* items = secret_password_search_finish(result, error);
  const bool any = items != nullptr;
  g_list_free_full(items, g_object_unref);
  return any;
}

void OnStored(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  secret_password_store_finish(result, &error);
  if (std::unique_ptr<Call> call = Resume(data)) {
    call->done(error != nullptr ? FromError(error, true, call->password) : KeyringResult{});
  }
  g_clear_error(&error);
}

// The secret of an item that search loaded, as bytes; nothing while the item
// stays locked.
std::optional<std::string> LoadedSecret(SecretItem* item) {
  SecretValue* value = secret_item_get_secret(item);
  if (value == nullptr) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string secret(bytes, length);
  secret_value_unref(value);
  return secret;
}

void SearchForLookup(std::unique_ptr<Call> call);

void OnEarlierDeleted(GObject* item, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  secret_item_delete_finish(SECRET_ITEM(item), result, &error);
  // The password was read and is kept in this folder's item either way; an
  // earlier item that would not go is offered again to the next lookup.
  if (std::unique_ptr<Call> call = Resume(data)) call->found({}, std::move(call->password));
  g_clear_error(&error);
}

void OnTakenOver(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  secret_password_store_finish(result, &error);
  if (std::unique_ptr<Call> call = Resume(data)) {
    if (error != nullptr) {
      // Not stored anew: the earlier item stays, and still gives it.
      call->found({}, std::move(call->password));
    } else {
      SecretItem* earlier = call->earlier;
      GCancellable* cancellable = call->cancellable;
      secret_item_delete(earlier, cancellable, OnEarlierDeleted, call.release());
    }
  }
  g_clear_error(&error);
}

// After a lookup that gave nothing: the profile's items of every program
// folder, to tell an item of this folder that stays locked from none, and to
// find an item an earlier version stored without a folder.
void OnLookupSearched(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GList* items = secret_password_search_finish(result, &error);
  if (std::unique_ptr<Call> call = Resume(data)) {
    bool own = false;
    SecretItem* earlier = nullptr;
    for (GList* it = items; it != nullptr; it = it->next) {
      if (!SECRET_IS_ITEM(it->data)) continue;
      auto* item = SECRET_ITEM(it->data);
      GHashTable* attributes = secret_item_get_attributes(item);
      const auto* folder = static_cast<const char*>(g_hash_table_lookup(attributes, kFolder));
      if (folder == nullptr) {
        if (earlier == nullptr) earlier = item;
      } else if (call->folder == folder) {
        own = true;
      }
      g_hash_table_unref(attributes);
    }
    std::optional<std::string> secret;
    if (earlier != nullptr) secret = LoadedSecret(earlier);
    if (error != nullptr) {
      call->found(FromError(error, false, {}), std::nullopt);
    } else if (own) {
      // libsecret answers a dismissed unlock prompt as it answers a missing
      // item: with nothing.
      call->found(Locked(), std::nullopt);
    } else if (earlier == nullptr) {
      call->found({}, std::nullopt);
    } else if (!secret) {
      if (call->unlock_asked) {
        call->found(Locked(), std::nullopt);
      } else {
        call->unlock_asked = true;
        SearchForLookup(std::move(call));
      }
    } else {
      // Taken over: kept anew under this folder, then the earlier item goes.
      call->earlier = SECRET_ITEM(g_object_ref(earlier));
      call->password = std::move(*secret);
      SecretValue* value = NewSecretValue(call->password);
      GHashTable* attributes = call->attributes;
      GCancellable* cancellable = call->cancellable;
      const std::string label = call->label;
      secret_password_storev_binary(Schema(), attributes, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                    value, cancellable, OnTakenOver, call.release());
      secret_value_unref(value);
    }
  }
  g_list_free_full(items, g_object_unref);
  g_clear_error(&error);
}

// Searches without asking to unlock first, so that an item of this folder
// whose unlock prompt was just dismissed brings no second prompt; asks only
// for an earlier version's item that is locked.
void SearchForLookup(std::unique_ptr<Call> call) {
  const auto flags = static_cast<SecretSearchFlags>(
      SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS |
      (call->unlock_asked ? SECRET_SEARCH_UNLOCK : SECRET_SEARCH_NONE));
  GHashTable* any_folder = call->any_folder;
  GCancellable* cancellable = call->cancellable;
  secret_password_searchv(Schema(), any_folder, flags, cancellable, OnLookupSearched,
                          call.release());
}

void OnLookedUp(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_finish(result, &error);
  std::optional<std::string> password;
  if (value != nullptr) {
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    password.emplace(bytes, length);
    secret_value_unref(value);
  }
  if (std::unique_ptr<Call> call = Resume(data)) {
    if (error != nullptr) {
      call->found(FromError(error, false, {}), std::nullopt);
    } else if (password) {
      call->found({}, std::move(password));
    } else {
      SearchForLookup(std::move(call));
    }
  }
  g_clear_error(&error);
}

void OnClearChecked(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  const bool any = AnyItem(result, &error);
  if (std::unique_ptr<Call> call = Resume(data)) {
    if (error != nullptr) {
      call->done(FromError(error, false, {}));
    } else {
      call->done(any ? Locked() : KeyringResult{});
    }
  }
  g_clear_error(&error);
}

void OnCleared(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  secret_password_clear_finish(result, &error);
  if (std::unique_ptr<Call> call = Resume(data)) {
    if (error != nullptr) {
      call->done(FromError(error, false, {}));
    } else {
      // Clearing passes over locked items without a word: those left are.
      GHashTable* attributes = call->attributes;
      GCancellable* cancellable = call->cancellable;
      secret_password_searchv(Schema(), attributes, SECRET_SEARCH_ALL, cancellable, OnClearChecked,
                              call.release());
    }
  }
  g_clear_error(&error);
}

void OnClearFound(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  const bool any = AnyItem(result, &error);
  if (std::unique_ptr<Call> call = Resume(data)) {
    if (error != nullptr) {
      call->done(FromError(error, false, {}));
    } else if (!any) {
      call->done({});
    } else {
      GHashTable* attributes = call->attributes;
      GCancellable* cancellable = call->cancellable;
      secret_password_clearv(Schema(), attributes, cancellable, OnCleared, call.release());
    }
  }
  g_clear_error(&error);
}

}  // namespace

SecretServiceStore::SecretServiceStore(const std::filesystem::path& program_folder)
    : cancellable_(g_cancellable_new()), folder_(FolderAttribute(program_folder)) {}

SecretServiceStore::~SecretServiceStore() {
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
}

void SecretServiceStore::Store(const std::string& name, const std::string& password, Done done) {
  auto call = std::make_unique<Call>(cancellable_, folder_, name);
  call->done = std::move(done);
  call->password = password;
  SecretValue* value = NewSecretValue(password);
  GHashTable* attributes = call->attributes;
  const std::string label = call->label;
  secret_password_storev_binary(Schema(), attributes, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                value, cancellable_, OnStored, call.release());
  secret_value_unref(value);
}

void SecretServiceStore::Lookup(const std::string& name, Found found) {
  auto call = std::make_unique<Call>(cancellable_, folder_, name);
  call->found = std::move(found);
  GHashTable* attributes = call->attributes;
  secret_password_lookupv(Schema(), attributes, cancellable_, OnLookedUp, call.release());
}

void SecretServiceStore::Clear(const std::string& name, Done done) {
  auto call = std::make_unique<Call>(cancellable_, folder_, name);
  call->done = std::move(done);
  GHashTable* attributes = call->attributes;
  // Unlocking while searching puts the unlock prompt before the clear, which
  // removes unlocked items only.
  secret_password_searchv(Schema(), attributes,
                          static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                          cancellable_, OnClearFound, call.release());
}

}  // namespace quillorn
