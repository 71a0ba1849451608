// The "Submissions" window opened over 3,000 rows next to one opened over
// none, in the same run: the time from its making to the end of its first
// frame (after-paint), each opening repeated and the median printed; and
// the time a sort by a column's title and a filter by a state take with
// 3,000 rows, to the end of the frame that shows them.
//
//   submissions_window_bench
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gdkmm/frameclock.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include "checks/submissions_window.h"
#include "support/main_loop_clock.h"
#include "support/temp_folder.h"
#include "widgets/styles.h"

namespace {

using quillorn::bench::IterateFor;
using quillorn::bench::Milliseconds;

constexpr int kRows = 3000;
constexpr int kOpenings = 7;

const char* const kStates[] = {"listed", "not found", "lost", "no search", "blocked"};

quillorn::SubmissionsSetup Setup(const quillorn::testing::TempFolder& folder) {
  quillorn::SubmissionsSetup setup;
  setup.submitted = folder / "submitted.txt";
  setup.checked = folder / "checked.txt";
  setup.listings = folder / "listings.txt";
  setup.active_title = "Bluefinch Pottery";
  setup.label_of = [](std::string_view) { return std::string(); };
  setup.profile_sites = [] {
    return std::map<std::string, quillorn::ListingSite>{
        {"Bluefinch Pottery", {"https://bluefinch.example/", "Bluefinch Pottery"}}};
  };
  return setup;
}

// Runs the main loop until the window's next frame has been painted.
void WaitForFrame(Gtk::Window& window) {
  bool painted = false;
  GdkFrameClock* clock = window.get_frame_clock()->gobj();
  const gulong handler = g_signal_connect_swapped(
      clock, "after-paint", G_CALLBACK(+[](bool* done) { *done = true; }), &painted);
  while (!painted) g_main_context_iteration(nullptr, TRUE);
  g_signal_handler_disconnect(clock, handler);
}

// Milliseconds from making the window to the end of its first frame; in
// `made`, to the end of its constructor.
double FirstFrame(const quillorn::testing::TempFolder& folder, double* made = nullptr) {
  const double start = Milliseconds();
  auto window = std::make_unique<quillorn::SubmissionsWindow>(Setup(folder));
  if (made != nullptr) *made = Milliseconds() - start;
  window->present();
  WaitForFrame(*window);
  const double ms = Milliseconds() - start;
  window->close();
  window.reset();
  IterateFor(100);
  return ms;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  gtk_init();
  Gtk::init_gtkmm_internals();
  quillorn::InstallStyles();

  quillorn::testing::TempFolder empty;
  quillorn::testing::TempFolder full;
  std::string sent, listings;
  for (int i = 0; i < kRows; ++i) {
    const std::string address = "http://directory" + std::to_string(i) + ".example/submit.php";
    char date[16];
    std::snprintf(date, sizeof date, "2026-%02d-%02d", 1 + i % 12, 1 + i % 28);
    sent += std::string(date) + "\tBluefinch Pottery\t" + address + "\r\n";
    listings += std::string("2026-12-01\tBluefinch Pottery\t") + address + "\t" + kStates[i % 5] +
                "\t\t\t\thttp://directory" + std::to_string(i) + ".example/l/" + std::to_string(i) +
                "\tnote " + std::to_string(kRows - i) + "\r\n";
  }
  quillorn::testing::WriteFile(full / "submitted.txt", sent);
  quillorn::testing::WriteFile(full / "listings.txt", listings);

  // One opening of each first: fonts, styles and GTK's own first use.
  FirstFrame(empty);
  FirstFrame(full);
  std::vector<double> empty_ms, full_ms, full_made_ms;
  for (int i = 0; i < kOpenings; ++i) {
    empty_ms.push_back(FirstFrame(empty));
    double made = 0;
    full_ms.push_back(FirstFrame(full, &made));
    full_made_ms.push_back(made);
  }

  auto window = std::make_unique<quillorn::SubmissionsWindow>(Setup(full));
  window->present();
  WaitForFrame(*window);
  IterateFor(200);
  double start = Milliseconds();
  window->SortBy(quillorn::SubmissionColumn::kDirectory, true);
  WaitForFrame(*window);
  const double sort_ms = Milliseconds() - start;
  start = Milliseconds();
  window->ShowState(quillorn::ListingKind::kLost);
  WaitForFrame(*window);
  const double filter_ms = Milliseconds() - start;
  const std::size_t shown = window->ShownRows().size();
  window->close();

  std::printf("submissions_window_bench: first frame of the window, median of %d openings\n",
              kOpenings);
  std::printf("  no rows:        %7.1f ms\n", Median(empty_ms));
  std::printf("  %d rows:     %7.1f ms  (+%.1f ms; %.1f ms of it making the window)\n", kRows,
              Median(full_ms), Median(full_ms) - Median(empty_ms), Median(full_made_ms));
  std::printf("  sort by Directory, %d rows: %.1f ms to its frame\n", kRows, sort_ms);
  std::printf("  filter \"lost\" (%zu rows left): %.1f ms to its frame\n", shown, filter_ms);
  return 0;
}
