// Verifying the listings of 300 directories, served from 127.0.0.1 by eight
// servers (so that eight directories may be verified at once, two a server)
// that answer each request after 50 ms, side by side with `curl --parallel
// --parallel-max 8` fetching the same pages. Each directory needs four pages:
// its front page, which links to its search page; the search page, whose
// form is sent the site's address; the results, which link only to the
// directory's page of the listing; and that page, which links to the site.
// Prints the verification's time and curl's, and this process's resident
// memory before and at its highest during the verification.
//
//   verify_bench
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <glib.h>

#include "checks/listing_page.h"
#include "checks/listing_verify.h"
#include "support/delayed_server.h"
#include "support/main_loop_clock.h"
#include "support/resident_memory.h"
#include "support/temp_folder.h"

namespace {

using quillorn::bench::Milliseconds;

constexpr int kDirectories = 300;
constexpr int kServers = 8;
constexpr int kDelayMs = 50;

std::string SiteOf(int number) {
  return "https://www.studio-" + std::to_string(number) + ".example/";
}

// The number of the site a request names ("studio-N"), or -1.
int SiteNumberIn(const std::string& target) {
  const std::size_t at = target.find("studio-");
  if (at == std::string::npos) return -1;
  return std::atoi(target.c_str() + at + 7);
}

std::string Page(const std::string& title, const std::string& content) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         " - Web Directory</title></head><body><div id=\"header\"><a href=\"/\">Home</a> "
         "<a href=\"/submit.php\">Submit Link</a> <a href=\"/search.php\">Search</a></div>"
         "<div id=\"content\">" +
         content + "</div><div id=\"footer\">&copy; Web Directory</div></body></html>";
}

// A directory's pages, by request target.
std::string DirectoryPage(const std::string& target) {
  if (target == "/") {
    std::string categories = "<h2>Categories</h2><ul>";
    for (const char* name : {"Arts", "Business", "Computers", "Health", "Home", "Shopping"}) {
      categories += std::string("<li><a href=\"/") + name + "/\">" + name + "</a></li>";
    }
    return Page("Home", categories + "</ul>");
  }
  if (target == "/search.php") {
    return Page("Search",
                "<form action=\"/results.php\" method=\"get\"><input type=\"text\" "
                "name=\"search\"><input type=\"submit\" value=\"Search\"></form>");
  }
  const int site = SiteNumberIn(target);
  if (target.starts_with("/results.php") && site >= 0) {
    const std::string number = std::to_string(site);
    return Page("Search results", "<div class=\"link\"><a href=\"/listing/" + number +
                                      ".html\">www.studio-" + number +
                                      ".example</a> <p>Pots and plates.</p></div>");
  }
  if (target.starts_with("/listing/")) {
    const int number = std::atoi(target.c_str() + 9);
    return Page("Studio " + std::to_string(number), "<h1>Studio " + std::to_string(number) +
                                                        "</h1><a href=\"" + SiteOf(number) + "\">" +
                                                        SiteOf(number) + "</a>");
  }
  return Page("Not here", "<p>Nothing here.</p>");
}

}  // namespace

int main() {
  quillorn::bench::DelayedServer servers(kServers, kDelayMs, &DirectoryPage);
  quillorn::testing::TempFolder folder;

  std::vector<quillorn::ListingTarget> targets;
  std::string curl_config;
  for (int i = 0; i < kDirectories; ++i) {
    const std::string base = servers.Base(i % kServers);
    targets.push_back({base + "/submit.php?c=" + std::to_string(i), "", SiteOf(i), ""});
    quillorn::SearchForm form;
    form.action = base + "/results.php";
    form.fields = {{"search", ""}};
    const std::string search = quillorn::MakeSearchRequest(form, SiteOf(i)).address;
    for (const std::string& page : {base + "/", base + "/search.php", search,
                                    base + "/listing/" + std::to_string(i) + ".html"}) {
      curl_config += "url = \"" + page + "\"\noutput = \"/dev/null\"\n";
    }
  }
  quillorn::testing::WriteFile(folder / "curl.cfg", curl_config);

  const std::string curl =
      "curl --silent --no-progress-meter --parallel --parallel-max 8 --config '" +
      (folder / "curl.cfg").string() + "'";
  const double curl_start = Milliseconds();
  const int curl_status = std::system(curl.c_str());
  const double curl_ms = Milliseconds() - curl_start;
  const long curl_requests = servers.Requests();

  quillorn::SiteCheckOptions options;
  options.user_agent = "verify_bench";
  options.page_reader = (std::filesystem::path(QUILLORN_PROGRAM_DIR) / "quillorn-page-reader");
  const long rss_before = quillorn::bench::ResidentKiB();
  long rss_peak = rss_before;
  int listed = 0, verified = 0;
  bool done = false;
  const double start = Milliseconds();
  quillorn::ListingVerification verification(
      targets, options,
      [&](std::size_t, const quillorn::ListingFound& found) {
        ++verified;
        if (found.state.kind == quillorn::ListingKind::kListed &&
            found.state.place == quillorn::ListingPlace::kDirectoryPage) {
          ++listed;
        }
      },
      [&] { done = true; });
  verification.Start();
  double sampled = 0;
  while (!done) {
    g_main_context_iteration(nullptr, TRUE);
    if (Milliseconds() - sampled > 50) {
      sampled = Milliseconds();
      rss_peak = std::max(rss_peak, quillorn::bench::ResidentKiB());
    }
  }
  const double verify_ms = Milliseconds() - start;

  std::printf("verify_bench: %d directories on %d servers answering after %d ms, 4 pages each\n",
              kDirectories, kServers, kDelayMs);
  std::printf("  curl --parallel-max 8:  %8.0f ms  (%ld requests, exit %d)\n", curl_ms,
              curl_requests, curl_status);
  std::printf(
      "  Verify Listings:        %8.0f ms  (%ld requests, %d of %d verified, %d listed on "
      "their page)  = %.2f x curl\n",
      verify_ms, servers.Requests() - curl_requests, verified, kDirectories, listed,
      verify_ms / curl_ms);
  std::printf("  resident memory:        %8ld KiB before, %ld KiB at most during (+%.1f MiB)\n",
              rss_before, rss_peak, static_cast<double>(rss_peak - rss_before) / 1024.0);
  return 0;
}
