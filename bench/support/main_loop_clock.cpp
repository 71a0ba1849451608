/*
 * Reads the monotonic clock and turns the default main context until a deadline on that clock.
 */
#include "support/main_loop_clock.h"

#include <glib.h>

#include <ctime>

namespace quillorn::bench {

double Milliseconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void IterateFor(double ms, bool rest_when_idle) {
  const double end = Milliseconds() + ms;
  while (Milliseconds() < end) {
    // The iteration must not block: with no event coming, it could outlast the deadline.
    if (!g_main_context_iteration(nullptr, FALSE) && rest_when_idle) g_usleep(1000);
  }
}

}  // namespace quillorn::bench
