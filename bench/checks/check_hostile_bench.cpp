// "Check Directories" beside pages that are slow to parse. 3,000 addresses on
// eight servers that answer after 50 ms (as in check_bench), checked alone and
// beside the two pages of tests/support/hostile_server.h that a parser takes
// minutes over (each at two addresses spread over the list). With a time
// limit of 3 s each list is checked twice, in turn, and the ratio of the best
// times printed; with the program's 20 s, once each (a page holds its place
// for at most the two seconds its reading may take, whatever the limit).
// Then a check that is stopped while those pages are being read: the page
// readers left 1 s after Stop, and the processor time this process used in
// the second after that.
//
//   check_hostile_bench

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <glib.h>

#include "checks/site_check.h"
#include "support/delayed_server.h"
#include "support/hostile_server.h"
#include "support/local_http_server.h"
#include "support/main_loop_clock.h"
#include "support/process_usage.h"

namespace {

using quillorn::bench::IterateFor;
using quillorn::bench::Milliseconds;

constexpr int kLinks = 3000;
constexpr int kServers = 8;
constexpr int kDelayMs = 50;

quillorn::SiteCheckOptions Options(unsigned time_limit_ms = 20000) {
  quillorn::SiteCheckOptions options;
  options.time_limit_ms = time_limit_ms;
  options.page_reader = std::string(QUILLORN_PROGRAM_DIR) + "/quillorn-page-reader";
  return options;
}

struct Run {
  double ms = 0;
  std::size_t time_limits = 0;
};

Run CheckAll(const std::vector<std::string>& addresses, unsigned time_limit_ms) {
  Run run;
  bool done = false;
  const double start = Milliseconds();
  quillorn::SiteCheck check(
      addresses, Options(time_limit_ms),
      [&](std::size_t, const quillorn::Verdict& verdict) {
        if (verdict.detail == "time limit") ++run.time_limits;
      },
      [&] { done = true; });
  check.Start();
  while (!done) g_main_context_iteration(nullptr, TRUE);
  run.ms = Milliseconds() - start;
  return run;
}

}  // namespace

int main() {
  quillorn::bench::DelayedServer servers(
      kServers, kDelayMs, "<html><form><input name=title><input name=url></form></html>");
  quillorn::testing::LocalHttpServer hostile;
  const std::vector<std::string> pages = quillorn::testing::SlowToParsePages();
  hostile.Serve("/attributes", pages[0]);
  hostile.Serve("/unclosed", pages[1]);
  hostile.Serve("/attributes2", pages[0]);
  hostile.Serve("/unclosed2", pages[1]);

  std::vector<std::string> plain;
  for (int i = 0; i < kLinks; ++i) {
    plain.push_back(servers.Base(i % kServers) + "/add/" + std::to_string(i));
  }
  std::vector<std::string> beside = plain;
  const std::vector<std::string> slow = {hostile.Url("/attributes"), hostile.Url("/unclosed"),
                                         hostile.Url("/attributes2"), hostile.Url("/unclosed2")};
  for (std::size_t i = 0; i < slow.size(); ++i) {
    beside.insert(beside.begin() + static_cast<long>(i * kLinks / slow.size() + i), slow[i]);
  }

  std::vector<Run> alone, with;
  for (int round = 0; round < 2; ++round) {
    alone.push_back(CheckAll(plain, 3000));
    with.push_back(CheckAll(beside, 3000));
  }
  const Run alone_20 = CheckAll(plain, 20000);
  const Run with_20 = CheckAll(beside, 20000);
  const auto best = [](const std::vector<Run>& runs) {
    double ms = runs[0].ms;
    for (const Run& run : runs) ms = std::min(ms, run.ms);
    return ms;
  };

  // Stopped while the slow pages are read.
  bool done = false;
  quillorn::SiteCheck stopped(slow, Options(), nullptr, [&] { done = true; });
  stopped.Start();
  IterateFor(3000, true);
  const int readers_at_stop = quillorn::testing::ChildProcesses();
  stopped.Stop();
  IterateFor(1000, true);
  const int readers_after = quillorn::testing::ChildProcesses();
  const double processor_before = quillorn::testing::ProcessorSeconds() * 1e3;
  IterateFor(1000, true);
  const double processor_after = quillorn::testing::ProcessorSeconds() * 1e3 - processor_before;

  std::printf("check_hostile_bench: %d addresses on %d servers answering after %d ms\n", kLinks,
              kServers, kDelayMs);
  for (int round = 0; round < 2; ++round) {
    std::printf(
        "  time limit 3 s:  alone %7.0f ms, beside %zu slow pages %7.0f ms (%zu at the "
        "time limit)\n",
        alone[round].ms, slow.size(), with[round].ms, with[round].time_limits);
  }
  std::printf("  time limit 3 s:  beside the slow pages / alone (best of 2 each): %.3f x\n",
              best(with) / best(alone));
  std::printf(
      "  time limit 20 s: alone %7.0f ms, beside %zu slow pages %7.0f ms (%zu at the "
      "time limit) = %.3f x\n",
      alone_20.ms, slow.size(), with_20.ms, with_20.time_limits, with_20.ms / alone_20.ms);
  std::printf(
      "  Stop while they are read: %d page readers running at Stop, %d left 1 s after;"
      " processor time in the second after that: %.0f ms\n",
      readers_at_stop, readers_after, processor_after);
  return 0;
}
