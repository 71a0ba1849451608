/*
 * Drives GLib's default main context from the calling thread against a steady clock, so changes of
 * the system time do not matter.
 */
#include "support/main_loop.h"

#include <glib.h>

#include <chrono>

namespace quillorn::testing {

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Without blocking, the deadline is still checked when no event comes; the sleep avoids a busy
    // loop.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

void RunFor(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

}  // namespace quillorn::testing
