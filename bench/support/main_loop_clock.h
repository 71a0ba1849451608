// Time as the benchmarks measure it, and the main loop run for a while.
#pragma once

namespace quillorn::bench {

// Milliseconds on the monotonic clock.
double Milliseconds();

// Runs the default main context for `ms` milliseconds. With `rest_when_idle`
// it sleeps a millisecond whenever nothing is pending, so that waiting takes
// no processor time of its own.
void IterateFor(double ms, bool rest_when_idle = false);

}  // namespace quillorn::bench
