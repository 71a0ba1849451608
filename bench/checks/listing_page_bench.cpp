// Reading a directory's page for a listing on pages of 100,000 links, in the
// page reader as the verification runs it (a process started for the page,
// the request written, the answer read) and within this process, beside
// libxml2's parse of the same page alone: the reading's own work over the
// parser's, and that a page of many links is read well within a second.
// Pages: links on the directory's site, links to 100,000 other sites, links
// that all name the profile's site and say "search", and links each inside
// the one before it (never closed, 200,000 elements deep).
//
//   listing_page_bench

#include <gio/gio.h>
#include <libxml/HTMLparser.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "checks/listing_page.h"

namespace {

constexpr int kLinks = 100000;
constexpr int kRounds = 5;
const quillorn::ListingQuery kSite{"http://site.example/", "Blue Kites"};
constexpr char kPage[] = "http://dir.example/index.php";

double WallMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double ProcessorMs() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

std::string PageOf(int kind) {
  std::string html = "<html><body>";
  for (int i = 0; i < kLinks; ++i) {
    const std::string n = std::to_string(i);
    if (kind == 0) html += "<a href=/c/" + n + ">Category " + n + "</a>";
    if (kind == 1) html += "<a href=http://h" + n + ".example/>Site " + n + "</a>";
    if (kind == 2) html += "<a href='/search/" + n + "?url=site.example'>site.example</a>";
    if (kind == 3) html += "<div><a href=/c/" + n + ">" + n;
  }
  return html + "</body></html>";
}

// One page read by a page reader started for it; the wall time in ms.
double ReadInReader(const std::string& html) {
  const double start = WallMs();
  GError* error = nullptr;
  GSubprocess* reader = g_subprocess_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE),
      &error, QUILLORN_PAGE_READER, "2", "listing", nullptr);
  if (reader == nullptr) {
    std::fprintf(stderr, "no page reader: %s\n", error->message);
    return -1;
  }
  const std::string request = quillorn::ListingReaderRequest(kPage, kSite, html);
  GBytes* in = g_bytes_new(request.data(), request.size());
  GBytes* out = nullptr;
  g_subprocess_communicate(reader, in, nullptr, &out, nullptr, nullptr);
  gsize size = 0;
  const auto* data = out ? static_cast<const char*>(g_bytes_get_data(out, &size)) : "";
  const bool read = quillorn::ListingReaderAnswer(std::string_view(data, size)).has_value();
  const double took = WallMs() - start;
  if (out) g_bytes_unref(out);
  g_bytes_unref(in);
  g_object_unref(reader);
  return read ? took : -1;
}

}  // namespace

int main() {
  const char* names[] = {"links on the directory's site", "links to 100,000 sites",
                         "links naming the site", "links nested in each other"};
  std::printf("%-32s %9s %14s %14s %14s\n", "page of 100,000", "bytes", "reader ms",
              "reading cpu ms", "parse cpu ms");
  for (int kind = 0; kind < 4; ++kind) {
    const std::string html = PageOf(kind);
    double reader = 1e9, reading = 1e9, parse = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      reader = std::min(reader, ReadInReader(html));
      double before = ProcessorMs();
      const quillorn::ListingReading found = quillorn::ReadListingPage(html, kPage, kSite);
      reading = std::min(reading, ProcessorMs() - before);
      before = ProcessorMs();
      xmlDoc* doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, nullptr,
                                   HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                       HTML_PARSE_NONET | HTML_PARSE_COMPACT | XML_PARSE_HUGE);
      xmlFreeDoc(doc);
      parse = std::min(parse, ProcessorMs() - before);
      if (found.result_links.size() > 5 || found.search_links.size() > 3) return 1;
    }
    std::printf("%-32s %9zu %14.0f %14.0f %14.0f\n", names[kind], html.size(), reader, reading,
                parse);
  }
  return 0;
}
