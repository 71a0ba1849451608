// The directory table and the list entry made current last: the part of the
// program-wide state that choosing a directory reads and writes.
#pragma once

#include <cstdint>

#include "directories/directory_table.h"

namespace quillorn {

struct DirectoryState {
  // DirectoryUrls and DirectoryCount: addresses of "dir.txt", then added links.
  DirectoryTable Directories;
  // The index of the list entry made current last; "Next" counts on from it.
  int32_t CurrentIndex = 0;
};

}  // namespace quillorn
