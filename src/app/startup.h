// Start-up, run once when the main window is loaded and before it is shown.
#pragma once

#include <ostream>

#include "app/program_state.h"
#include "automation/embedded_browser.h"
#include "base/program_folder.h"
#include "directories/directory_list_view.h"

namespace quillorn {

// In order: open the help page; ProfileMode = 1; the built-in labels; entry 0
// made current (its lookup finds nothing yet: the browser is stopped and sent
// to an empty address); "dir.txt" into the table; the added links behind it;
// and the help page asked for once more, since step four replaced it.
// Problems with the files are written to `diagnostics`, one line each.
void RunStartup(const ProgramFiles& files, ProgramState& state, EmbeddedBrowser& browser,
                DirectoryListView& list, std::ostream& diagnostics);

}  // namespace quillorn
