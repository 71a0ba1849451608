// What this process uses and has started: for the tests and benchmarks that
// check that nothing of a piece of work goes on after it has ended.
#pragma once

namespace quillorn::testing {

// The processor time this process has used so far, all its threads together.
double ProcessorSeconds();

// How many processes this one started that are not yet gone.
int ChildProcesses();

}  // namespace quillorn::testing
