// Start-up, run once when the main window is loaded and before it is shown,
// and the reader of the added-links file that start-up and "Add Links" share.
#pragma once

#include <ostream>

#include "app/program_folder.h"
#include "app/program_state.h"
#include "automation/embedded_browser.h"
#include "directories/directory_navigator.h"

namespace quillorn {

// Appends every line of "addedlinks.txt" to the list and to the directory
// table, list entry first. A line that finds the table full still gets its
// list entry. A missing or unreadable file appends nothing. Problems are
// written to `diagnostics`, one line each.
void AppendAddedLinks(const ProgramFiles& files, ProgramState& state, DirectoryListView& list,
                      std::ostream& diagnostics);

// In order: open the help page; ProfileMode = 1; the built-in labels; entry 0
// made current (its lookup finds nothing yet: the browser is stopped and sent
// to an empty address); "dir.txt" into the table; the added links behind it;
// and the help page asked for once more, since step four replaced it.
void RunStartup(const ProgramFiles& files, ProgramState& state, EmbeddedBrowser& browser,
                DirectoryListView& list, std::ostream& diagnostics);

}  // namespace quillorn
