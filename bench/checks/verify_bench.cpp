// Verifying the listings of 300 directories, served from 127.0.0.1 by eight
// servers (so that eight directories may be verified at once, two a server)
// that answer each request after 50 ms, side by side with `curl --parallel
// --parallel-max 8` fetching the same pages. Each directory needs four pages:
// its front page, which links to its search page; the search page, whose
// form is sent the site's address; the results, which link only to the
// directory's page of the listing; and that page, which links to the site.
// Prints curl's time and the verification's, once with the main window open
// and still and once while the window's list of 3,000 added links scrolls;
// this process's resident memory before and at its highest during the first;
// and the longest frame of the window during the second (next to the list
// scrolling alone).
//
//   verify_bench
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gdkmm/frameclock.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/init.h>

#include "app/main_window.h"
#include "checks/listing_page.h"
#include "checks/listing_verify.h"
#include "support/delayed_server.h"
#include "support/main_loop_clock.h"
#include "support/resident_memory.h"
#include "support/temp_folder.h"
#include "widgets/styles.h"

namespace {

using quillorn::bench::IterateFor;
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
  gtk_init();
  Gtk::init_gtkmm_internals();
  quillorn::InstallStyles();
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

  // The main window over a list of 3,000 added links, which scrolls a little
  // every frame while the gap between frames is timed.
  std::filesystem::copy(QUILLORN_PROGRAM_DIR, folder.path(),
                        std::filesystem::copy_options::recursive);
  std::string links;
  for (int i = 0; i < 3000; ++i) links += "http://127.0.0.1:9/add/" + std::to_string(i) + "\r\n";
  quillorn::testing::WriteFile(folder / "addedlinks.txt", links);
  quillorn::ProgramState state;
  std::ostringstream diagnostics;
  quillorn::MainWindow window(quillorn::ProgramFiles{folder.path()}, state, diagnostics);
  window.Load();
  window.present();
  IterateFor(1500);
  auto adjustment = window.directory_list().get_vadjustment();
  double last_frame = 0, worst_frame = 0, worst_alone = 0, worst_at = 0, start = 0;
  int frames = 0, slow_frames = 0;
  bool verifying = false, alone = false, scrolling = true;
  const guint tick =
      window.directory_list().add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
        const double now = Milliseconds();
        if (last_frame > 0 && alone) worst_alone = std::max(worst_alone, now - last_frame);
        if (last_frame > 0 && verifying && scrolling) {
          if (now - last_frame > worst_frame) {
            worst_frame = now - last_frame;
            worst_at = last_frame - start;
          }
          ++frames;
          if (now - last_frame > 50) ++slow_frames;
        }
        last_frame = now;
        if (!scrolling) return true;
        double next = adjustment->get_value() + 17;
        if (next > adjustment->get_upper() - adjustment->get_page_size()) next = 0;
        adjustment->set_value(next);
        return true;
      });
  IterateFor(300);
  alone = true;  // the list scrolling alone, for comparison: what the machine gives
  IterateFor(3000);
  alone = false;
  scrolling = false;

  quillorn::SiteCheckOptions options;
  options.user_agent = "verify_bench";
  options.page_reader = (std::filesystem::path(QUILLORN_PROGRAM_DIR) / "quillorn-page-reader");
  struct Run {
    double ms = 0;
    long requests = 0, rss_before = 0, rss_peak = 0;
    int verified = 0, listed = 0;
  };
  // One verification of every directory, with the window open.
  const auto verify = [&] {
    Run run;
    run.rss_before = run.rss_peak = quillorn::bench::ResidentKiB();
    const long requests_before = servers.Requests();
    bool done = false;
    start = Milliseconds();
    quillorn::ListingVerification verification(
        targets, options,
        [&](std::size_t, const quillorn::ListingFound& found) {
          ++run.verified;
          if (found.state.kind == quillorn::ListingKind::kListed &&
              found.state.place == quillorn::ListingPlace::kDirectoryPage) {
            ++run.listed;
          }
        },
        [&] { done = true; });
    verifying = true;
    verification.Start();
    double sampled = 0;
    while (!done) {
      g_main_context_iteration(nullptr, TRUE);
      if (Milliseconds() - sampled > 50) {
        sampled = Milliseconds();
        run.rss_peak = std::max(run.rss_peak, quillorn::bench::ResidentKiB());
      }
    }
    run.ms = Milliseconds() - start;
    verifying = false;
    run.requests = servers.Requests() - requests_before;
    return run;
  };
  // First with the window still, as it mostly is; then while its list
  // scrolls, for the frames.
  const Run still = verify();
  scrolling = true;
  const Run scrolled = verify();
  window.directory_list().remove_tick_callback(tick);

  std::printf("verify_bench: %d directories on %d servers answering after %d ms, 4 pages each\n",
              kDirectories, kServers, kDelayMs);
  std::printf("  curl --parallel-max 8:  %8.0f ms  (%ld requests, exit %d)\n", curl_ms,
              curl_requests, curl_status);
  for (const auto& [run, how] :
       {std::pair{&still, "window still"}, std::pair{&scrolled, "list scrolling"}}) {
    std::printf(
        "  Verify Listings (%s): %8.0f ms  (%ld requests, %d of %d verified, %d listed on "
        "their page)  = %.2f x curl\n",
        how, run->ms, run->requests, run->verified, kDirectories, run->listed, run->ms / curl_ms);
  }
  std::printf("  resident memory:        %8ld KiB before, %ld KiB at most during (+%.1f MiB)\n",
              still.rss_before, still.rss_peak,
              static_cast<double>(still.rss_peak - still.rss_before) / 1024.0);
  std::printf(
      "  longest frame while verifying and scrolling: %.1f ms, %.0f ms into the verification (%d of"
      " %d frames over 50 ms); scrolling alone: %.1f ms\n",
      worst_frame, worst_at, slow_frames, frames, worst_alone);
  return 0;
}
