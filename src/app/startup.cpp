#include "app/startup.h"

#include "directories/added_links_file.h"
#include "directories/directory_list_file.h"
#include "directories/directory_navigator.h"
#include "profiles/profile_mode.h"

namespace quillorn {

void RunStartup(const ProgramFiles& files, ProgramState& state, EmbeddedBrowser& browser,
                DirectoryListView& list, std::ostream& diagnostics) {
  browser.Navigate(files.HelpPage().string());
  state.ProfileMode = profile_mode::kNothingChosen;
  AddBuiltInLabels(list);
  list.MakeCurrent(0);

  DirectoryListLoad load = LoadDirectoryList(files.DirectoryList(), state.Directories);
  if (!load.opened) {
    diagnostics << "quillorn: cannot read " << files.DirectoryList().string()
                << "; the built-in directories cannot be opened\n";
  } else if (load.dropped > 0) {
    diagnostics << "quillorn: the directory table is full (" << DirectoryTable::kCapacity
                << " addresses); " << load.dropped << " lines of " << files.DirectoryList().string()
                << " are left out\n";
  }

  AppendAddedLinks(files.AddedLinks(), state.Directories, list, diagnostics);

  // Entry 0's selection above stopped the help page's load and asked for a
  // blank page, before the table could name entry 0's directory: ask for the
  // help page again so the user sees it.
  browser.Navigate(files.HelpPage().string());
}

}  // namespace quillorn
