// quillorn-page-reader SECONDS: reads pages for the check, one after another,
// from standard input, each as a line with its address, a line with its
// length in bytes and then its HTML; for each it writes one byte, "1" when
// the form filler would write at least one of its controls and "0" when not
// (PageHasFillableControl, html_page.h), and ends at the end of its input.
//
// quillorn-page-reader SECONDS listing: reads pages for the verification of
// listings, one after another, each as a line with the page's address, a
// line with the site's address, a line with the site's title (in these three
// lines LF is written %0A and '%' %25; no other escape is read), a line with
// the page's length in bytes and then its HTML; for each it writes a line
// with the length in bytes of its reading and then the reading
// (ReadListingPage and FormatListingReading, listing_page.h, which also makes
// the requests and reads the answers).
//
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
#include "checks/listing_page.h"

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

// A page's length line read: its size, at most 64 MiB.
bool ReadSize(const std::string& length, unsigned long& size) {
  char* end = nullptr;
  size = std::strtoul(length.c_str(), &end, 10);
  return end != length.c_str() && *end == '\0' && size <= (64ul << 20);
}

bool ReadBytes(std::string& bytes, unsigned long size) {
  bytes.resize(size);
  return std::fread(bytes.data(), 1, size, stdin) == size;
}

int ReadFormPages(unsigned seconds) {
  std::string address, length, html;
  unsigned long size = 0;
  while (ReadLine(address) && ReadLine(length)) {
    if (!ReadSize(length, size) || !ReadBytes(html, size)) return 1;
    ::alarm(seconds);  // SIGALRM ends the process
    const bool fillable = quillorn::PageHasFillableControl(html, address);
    ::alarm(0);
    if (std::fputc(fillable ? '1' : '0', stdout) == EOF || std::fflush(stdout) != 0) return 1;
  }
  return 0;
}

int ReadListingPages(unsigned seconds) {
  std::string address, site_address, site_title, length, html;
  unsigned long size = 0;
  while (ReadLine(address)) {
    if (!ReadLine(site_address) || !ReadLine(site_title) || !ReadLine(length) ||
        !ReadSize(length, size) || !ReadBytes(html, size)) {
      return 1;
    }
    const quillorn::ListingQuery query{quillorn::ListingReaderLine(site_address),
                                       quillorn::ListingReaderLine(site_title)};
    ::alarm(seconds);  // SIGALRM ends the process
    const quillorn::ListingReading reading =
        quillorn::ReadListingPage(html, quillorn::ListingReaderLine(address), query);
    ::alarm(0);
    const std::string answer = quillorn::ListingReaderAnswerText(reading);
    if (std::fwrite(answer.data(), 1, answer.size(), stdout) != answer.size() ||
        std::fflush(stdout) != 0) {
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool listing = argc == 3 && std::string(argv[2]) == "listing";
  if (argc != 2 && !listing) {
    std::fputs("usage: quillorn-page-reader SECONDS [listing]\n", stderr);
    return 2;
  }
  const pid_t parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) return 1;  // the program ended before the line above
  const unsigned seconds = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  return listing ? ReadListingPages(seconds) : ReadFormPages(seconds);
}
