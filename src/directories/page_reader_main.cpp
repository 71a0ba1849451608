// quillorn-page-reader ADDRESS SECONDS: reads a page's HTML from standard
// input and writes "1" when the form filler would write at least one of its
// controls, "0" when not (PageHasFillableControl, html_page.h). The check runs
// it as a process of its own for each page it reads, so that a page the
// parser would take minutes over can be ended at the check's time limit.
// It ends with the program that started it, and after SECONDS of processor
// time in any case.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "directories/html_page.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: quillorn-page-reader ADDRESS SECONDS < page.html\n", stderr);
    return 2;
  }
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) return 1;  // the program ended before the line above
  const rlim_t seconds = std::strtoul(argv[2], nullptr, 10);
  if (seconds > 0) {
    const rlimit limit{seconds, seconds};
    ::setrlimit(RLIMIT_CPU, &limit);
  }

  std::string html;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) return 1;
    html.append(buffer, static_cast<std::size_t>(n));
  }
  const bool fillable = quillorn::PageHasFillableControl(html, argv[1]);
  return std::fputs(fillable ? "1" : "0", stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
