// Helpers for tests that run real windows and WebKit views.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/program_folder.h"
#include "support/main_loop.h"

typedef struct _WebKitWebView WebKitWebView;

namespace quillorn::testing {

// One program folder for the whole test binary (WebKit loads the extension
// from the folder it first saw): the help page and the extension, copied
// from the build's program folder. ResetProgramFolder rewrites its data
// files for the next test.
const ProgramFiles& TestProgramFiles();

// "dir.txt" encoded from `addresses` (each "http://..."), "addedlinks.txt"
// holding `added_links` exactly, and "Info" emptied.
void ResetProgramFolder(const std::vector<std::string>& addresses, const std::string& added_links);

// True when the main loop still runs an idle callback within two seconds.
bool Responsive();
// How many top-level windows are shown.
int VisibleWindows();

// Evaluates `script` in the page of `view` and returns its value as a
// string; "<error: ...>" when it threw or timed out. `world` names a script
// world of its own (one the page cannot tamper with); empty: the page's.
std::string EvaluateInPage(WebKitWebView* view, const std::string& script, double seconds = 10,
                           const char* world = nullptr);

}  // namespace quillorn::testing
