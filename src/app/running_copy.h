// One running copy of the program per program folder. The copy that holds
// the folder's lock (base/folder_lock.h) owns a session-bus name made from
// the folder's identity; a copy started later on the same folder asks the
// owner of that name to present its window and ends. Copies on other folders
// have other locks and other names, and run side by side.
#pragma once

#include <chrono>
#include <string>

#include <gio/gio.h>

#include "base/folder_lock.h"

namespace quillorn {

// The application's id, which names its object on the session bus
// ("/org/quillorn/Quillorn") and the paths of its windows' actions.
inline constexpr char kApplicationId[] = "org.quillorn.Quillorn";

// The session-bus name of the copy that runs on the folder whose lock has
// this identity.
std::string FolderBusName(const std::string& identity);

enum class SecondStart {
  kRun,          // the copy that held the lock has ended: this one runs
  kPresented,    // the running copy was asked to present its window
  kUnreachable,  // it still runs, but did not answer on the session bus
};

// For a copy that found `lock` held: asks the running copy, through the
// application's own org.freedesktop.Application interface under the folder's
// name, to present its window, passing on the start-up notification this
// copy was given. It may still be starting (the name comes after its
// window), so the question is asked again until `patience` runs out; `why`
// then says what was last wrong.
SecondStart PresentRunningCopy(FolderLock& lock, std::chrono::milliseconds patience,
                               std::string& why);

// For the copy that holds the lock: owns the folder's name on `connection`
// (the application's) for the rest of the run.
void OwnFolderName(GDBusConnection* connection, const FolderLock& lock);

}  // namespace quillorn
