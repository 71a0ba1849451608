// The program-wide state: one instance, alive for the whole run. Each part
// of the program is handed only the piece it works on.
#pragma once

#include "directories/directory_state.h"
#include "profiles/profile_state.h"

namespace quillorn {

struct ProgramState : DirectoryState, ProfileState {};

}  // namespace quillorn
