/*
 * Settles what a second start on the same folder does. PresentRunningCopy alternates between
 * trying the folder's lock and calling Activate on the bus name built from the lock's identity,
 * until one succeeds or patience runs out. OwnFolderName is the other side: the lock's holder
 * claims that same name, so both go through FolderBusName.
 */
#include "app/running_copy.h"

#include <cstdlib>
#include <thread>

namespace quillorn {

namespace {

std::string ApplicationPath() {
  std::string path = "/";
  for (const char* c = kApplicationId; *c != '\0'; ++c) path += *c == '.' ? '/' : *c;
  return path;
}

GVariant* ActivationData() {
  GVariantBuilder data;
  g_variant_builder_init(&data, G_VARIANT_TYPE_VARDICT);
  // What the desktop gave this copy to show that the user asked for a
  // window: the running copy's window may take the focus with it.
  for (auto [key, variable] : {std::pair{"desktop-startup-id", "DESKTOP_STARTUP_ID"},
                               std::pair{"activation-token", "XDG_ACTIVATION_TOKEN"}}) {
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
      g_variant_builder_add(&data, "{sv}", key, g_variant_new_string(value));
    }
  }
  // This uses up the builder and returns a floating reference, which the D-Bus call takes over.
  return g_variant_new("(a{sv})", &data);
}

}  // namespace

std::string FolderBusName(const std::string& identity) {
  return std::string(kApplicationId) + ".Folder_" + identity;
}

SecondStart PresentRunningCopy(FolderLock& lock, std::chrono::milliseconds patience,
                               std::string& why) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    // Without a session bus the loop goes on with the lock alone, and this message remains in why.
    why = error->message;
    g_clear_error(&error);
  }
  const std::string name = FolderBusName(lock.Identity());
  const std::string path = ApplicationPath();
  for (;;) {
    if (lock.TryTake() != FolderLock::State::kHeldByAnother) return SecondStart::kRun;
    if (bus != nullptr) {
      // One call may block for 5000 ms, so the whole wait can outlast patience.
      GVariant* reply = g_dbus_connection_call_sync(
          bus, name.c_str(), path.c_str(), "org.freedesktop.Application", "Activate",
          ActivationData(), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &error);
      if (reply != nullptr) {
        g_variant_unref(reply);
        g_object_unref(bus);
        return SecondStart::kPresented;
      }
      why = error->message;
      g_clear_error(&error);
    }
    // Tested after the attempt, so even zero patience gives the lock and the bus one try.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (bus != nullptr) g_object_unref(bus);
  return SecondStart::kUnreachable;
}

void OwnFolderName(GDBusConnection* connection, const FolderLock& lock) {
  if (connection == nullptr || lock.state() != FolderLock::State::kOurs) return;
  // Nobody else can own it: only the lock's holder asks for it.
  g_bus_own_name_on_connection(connection, FolderBusName(lock.Identity()).c_str(),
                               G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, nullptr, nullptr,
                               nullptr);
}

}  // namespace quillorn
