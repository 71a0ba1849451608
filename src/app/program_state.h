// The program-wide state: one instance, alive for the whole run.
#pragma once

#include <cstdint>
#include <string>

#include "directories/directory_table.h"
#include "profiles/site_profile.h"

namespace quillorn {

struct ProgramState {
  // DirectoryUrls and DirectoryCount: addresses of "dir.txt", then added links.
  DirectoryTable Directories;
  // The index of the list entry made current last; "Next" counts on from it.
  int32_t CurrentIndex = 0;
  // What the profile editor's OK does: 1 nothing chosen yet, 2 add, 3 edit.
  int32_t ProfileMode = 0;
  // The profile the form filler writes; empty until the user confirms one.
  SiteProfile ActiveProfile;
  // Read only by the form filler, and never assigned: they stay empty.
  std::string Password;
  std::string CategoryOption;
  std::string AffOption;
};

}  // namespace quillorn
