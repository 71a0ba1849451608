// quillorn-page-reader SECONDS: reads pages for the check, one after another,
// from standard input, each as a line with its address, a line with its
// length in bytes and then its HTML; for each it writes one byte, "1" when
// the form filler would write at least one of its controls and "0" when not
// (PageHasFillableControl, html_page.h), and ends at the end of its input.
// The check runs it as a process of its own, so that a page the parser would
// take minutes over can be ended at the check's time limit. It ends with the
// program that started it, and when one page takes SECONDS.
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "checks/html_page.h"

namespace {

// The next line of the input, without its LF; false at its end.
bool ReadLine(std::string& line) {
  line.clear();
  for (int c = std::getchar(); c != EOF; c = std::getchar()) {
    if (c == '\n') return true;
    line += static_cast<char>(c);
    if (line.size() > 1 << 20) return false;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: quillorn-page-reader SECONDS\n", stderr);
    return 2;
  }
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) return 1;  // the program ended before the line above
  const unsigned seconds = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));

  std::string address, length, html;
  while (ReadLine(address) && ReadLine(length)) {
    char* end = nullptr;
    const unsigned long size = std::strtoul(length.c_str(), &end, 10);
    if (end == length.c_str() || *end != '\0' || size > (64ul << 20)) return 1;
    html.resize(size);
    if (std::fread(html.data(), 1, size, stdin) != size) return 1;
    ::alarm(seconds);  // SIGALRM ends the process
    const bool fillable = quillorn::PageHasFillableControl(html, address);
    ::alarm(0);
    if (std::fputc(fillable ? '1' : '0', stdout) == EOF || std::fflush(stdout) != 0) return 1;
  }
  return 0;
}
