// The values of ProfileMode, which tells the profile editor's OK whether it
// adds a profile or replaces the one being edited.
#pragma once

#include <cstdint>

namespace quillorn::profile_mode {

inline constexpr int32_t kNothingChosen = 1;  // set by start-up
inline constexpr int32_t kAdd = 2;            // set by the list dialog's "Add..."
inline constexpr int32_t kEdit = 3;           // set by the list dialog's "Edit..." and "OK"

}  // namespace quillorn::profile_mode
