// What this process uses and has started: for the tests and benchmarks that
// check that nothing of a piece of work goes on after it has ended.
#pragma once

#include <string>

namespace quillorn::testing {

// The processor time this process has used so far, all its threads together.
double ProcessorSeconds();

// How many processes this one started that are not yet gone.
int ChildProcesses();

// What still goes on after a piece of work has ended, running the main loop
// for up to two seconds: processes it started that are left after a second,
// or more than a quarter of a second of processor time in the next second;
// empty when nothing does.
std::string StillGoingOn();

}  // namespace quillorn::testing
