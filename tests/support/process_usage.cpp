/*
 * Measures leftover work: processor time comes from getrusage, child processes from the parent ids
 * in /proc. StillGoingOn first gives children a second to end, then measures a second of main
 * loop, so remaining children are reported before processor time.
 */
#include "support/process_usage.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/main_loop.h"

namespace quillorn::testing {

double ProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int ChildProcesses() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    // A process may end between the listing and this read.
    if (!std::getline(stat, text)) continue;
    // The name in parentheses may hold spaces and parentheses itself: in "12 (a) b) S 7" the last
    // ')' leaves " S 7", state S and parent 7.
    const auto end_of_name = text.rfind(')');
    if (end_of_name == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(text.c_str() + end_of_name + 1, " %c %ld", &state, &parent) == 2 &&
        parent == ::getpid()) {
      ++count;
    }
  }
  return count;
}

std::string StillGoingOn() {
  if (!WaitUntil([] { return ChildProcesses() == 0; }, 1.0)) {
    return std::to_string(ChildProcesses()) + " processes left";
  }
  const double before = ProcessorSeconds();
  RunFor(1.0);
  const double used = ProcessorSeconds() - before;
  if (used >= 0.25) return std::to_string(used) + " s of processor time in a second";
  return {};
}

}  // namespace quillorn::testing
