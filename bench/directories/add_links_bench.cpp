// The list rebuilt after "Add Links" closes, with 3,000 added links and one
// more each time: the time of the rebuild itself (the file's lines read again
// and appended to the table, the list changed where it differs), and the time
// until the window has painted its next frame, which shows the new entry.
// Medians and the slowest of several rebuilds in one window.
//
//   add_links_bench [rebuilds]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gdkmm/frameclock.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include "app/main_window.h"
#include "base/text_file.h"
#include "support/main_loop_clock.h"
#include "support/temp_folder.h"
#include "widgets/styles.h"

namespace {

using quillorn::bench::IterateFor;
using quillorn::bench::Milliseconds;

constexpr int kAddedLinks = 3000;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rebuilds = argc == 2 ? std::max(1, std::atoi(argv[1])) : 21;
  gtk_init();
  Gtk::init_gtkmm_internals();
  quillorn::InstallStyles();

  quillorn::testing::TempFolder folder;
  std::filesystem::copy(QUILLORN_PROGRAM_DIR, folder.path(),
                        std::filesystem::copy_options::recursive);
  std::string links;
  for (int i = 0; i < kAddedLinks; ++i)
    links += "http://link" + std::to_string(i) + ".example/add\r\n";
  quillorn::testing::WriteFile(folder / "addedlinks.txt", links);

  quillorn::ProgramState state;
  std::ostringstream diagnostics;  // the table fills up: every rebuild says so
  quillorn::MainWindow window(quillorn::ProgramFiles{folder.path()}, state, diagnostics);
  window.Load();
  window.present();
  IterateFor(1000);

  bool painted = false;  // the frame clock's paint phase has run: the new entries are drawn
  window.get_frame_clock()->signal_paint().connect([&] { painted = true; });
  std::vector<double> rebuild, to_frame;
  for (int i = 0; i < rebuilds; ++i) {
    // What "Add Links" did: one more line in the file.
    quillorn::AppendToFile(folder / "addedlinks.txt",
                           "http://typed" + std::to_string(i) + ".example/add\r\n");
    painted = false;
    const double start = Milliseconds();
    window.RebuildDirectoryList();
    const double rebuilt = Milliseconds();
    while (!painted) g_main_context_iteration(nullptr, TRUE);
    const double shown = Milliseconds();
    if (window.directory_list().Count() != 10 + kAddedLinks + i + 1) {
      std::fprintf(stderr, "the list holds %d entries\n", window.directory_list().Count());
      return 1;
    }
    rebuild.push_back(rebuilt - start);
    to_frame.push_back(shown - start);
    IterateFor(50);
  }
  std::printf("\"Add Links\" rebuild of the list with %d added links, %d rebuilds\n", kAddedLinks,
              rebuilds);
  std::printf("  rebuild                   median %7.2f ms, slowest %7.2f ms\n", Median(rebuild),
              *std::max_element(rebuild.begin(), rebuild.end()));
  std::printf("  until the next frame      median %7.2f ms, slowest %7.2f ms\n", Median(to_frame),
              *std::max_element(to_frame.begin(), to_frame.end()));
  return 0;
}
