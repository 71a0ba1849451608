// Running the default main context in tests, until something holds or for a
// while.
#pragma once

#include <functional>

namespace quillorn::testing {

// Runs the main loop until `done` holds or `seconds` pass; true if it held.
bool WaitUntil(const std::function<bool()>& done, double seconds = 20);
// Runs the main loop for `seconds`, for checks that something does NOT happen.
void RunFor(double seconds);

}  // namespace quillorn::testing
