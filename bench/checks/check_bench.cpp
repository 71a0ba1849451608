// "Check Directories" over 3,000 added links, served from 127.0.0.1 by eight
// servers (so that eight requests may run at once, two a server) that answer
// each request after 50 ms, side by side with `curl --parallel
// --parallel-max 8` over the same addresses. Prints the whole check's time
// and curl's, the main process's resident memory before and at its highest
// during the check, and the longest frame of the window while the check runs
// and the list scrolls.
//
//   check_bench
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <gdkmm/frameclock.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/init.h>

#include "app/main_window.h"
#include "checks/check_directories_dialog.h"
#include "support/delayed_server.h"
#include "support/main_loop_clock.h"
#include "support/resident_memory.h"
#include "support/temp_folder.h"
#include "widgets/modal.h"
#include "widgets/styles.h"

namespace {

using quillorn::bench::IterateFor;
using quillorn::bench::Milliseconds;

constexpr int kLinks = 3000;
constexpr int kServers = 8;
constexpr int kDelayMs = 50;

}  // namespace

int main() {
  gtk_init();
  Gtk::init_gtkmm_internals();
  quillorn::InstallStyles();

  quillorn::bench::DelayedServer servers(
      kServers, kDelayMs, "<html><form><input name=title><input name=url></form></html>");
  quillorn::testing::TempFolder folder;
  std::filesystem::copy(QUILLORN_PROGRAM_DIR, folder.path(),
                        std::filesystem::copy_options::recursive);
  std::string links, curl_config;
  for (int i = 0; i < kLinks; ++i) {
    const std::string link = servers.Base(i % kServers) + "/add/" + std::to_string(i);
    links += link + "\r\n";
    curl_config += "url = \"" + link + "\"\noutput = \"/dev/null\"\n";
  }
  quillorn::testing::WriteFile(folder / "addedlinks.txt", links);
  // No built-in label names a directory: only the served links are checked.
  quillorn::testing::WriteFile(folder / "dir.txt", "");
  quillorn::testing::WriteFile(folder / "curl.cfg", curl_config);

  // curl first: the peer's figure.
  const std::string curl =
      "curl --silent --no-progress-meter --parallel --parallel-max 8 --config '" +
      (folder / "curl.cfg").string() + "'";
  const double curl_start = Milliseconds();
  const int curl_status = std::system(curl.c_str());
  const double curl_ms = Milliseconds() - curl_start;
  const long curl_requests = servers.Requests();

  quillorn::ProgramState state;
  std::ostringstream diagnostics;
  quillorn::MainWindow window(quillorn::ProgramFiles{folder.path()}, state, diagnostics);
  window.Load();
  window.present();
  IterateFor(1500);
  const long rss_before = quillorn::bench::ResidentKiB();

  // The list scrolls a little every frame; the gap between frames is timed.
  auto adjustment = window.directory_list().get_vadjustment();
  double last_frame = 0, worst_frame = 0, worst_alone = 0, worst_at = 0, start = 0;
  // The frames up to the dialog's first painting open a window; the check's
  // own frames follow it.
  double opening_frame = 0;
  bool dialog_painted = false;
  // Any dialog's opening, for comparison: a message over the window.
  double message_frame = 0;
  bool message_opening = false;
  int frames = 0, slow_frames = 0;
  bool checking = false, alone = false;
  long rss_peak = rss_before;
  const guint tick =
      window.directory_list().add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
        const double now = Milliseconds();
        if (last_frame > 0 && alone) worst_alone = std::max(worst_alone, now - last_frame);
        if (last_frame > 0 && message_opening)
          message_frame = std::max(message_frame, now - last_frame);
        if (last_frame > 0 && checking && !dialog_painted) {
          opening_frame = std::max(opening_frame, now - last_frame);
        } else if (last_frame > 0 && checking) {
          if (now - last_frame > worst_frame) {
            worst_frame = now - last_frame;
            worst_at = last_frame - start;
          }
          ++frames;
          if (now - last_frame > 50) ++slow_frames;
        }
        last_frame = now;
        double next = adjustment->get_value() + 17;
        if (next > adjustment->get_upper() - adjustment->get_page_size()) next = 0;
        adjustment->set_value(next);
        return true;
      });
  IterateFor(300);
  // The list scrolling alone, for comparison: what the machine gives.
  alone = true;
  IterateFor(3000);
  alone = false;
  message_opening = true;
  quillorn::ShowWarning(window, "A message", "For comparison: a dialog opens over the window.");
  Gtk::Window* message = quillorn::OpenDialogs(window).back();
  bool message_painted = false;
  message->get_frame_clock()->signal_paint().connect([&] { message_painted = true; });
  while (!message_painted) g_main_context_iteration(nullptr, TRUE);
  IterateFor(20);  // the window's frame after the message's first painting
  message_opening = false;
  message->close();
  IterateFor(500);

  const long before_requests = servers.Requests();
  start = Milliseconds();
  window.OnCheckDirectories();
  auto dialogs = quillorn::OpenDialogs(window);
  auto* dialog =
      dialogs.size() == 1 ? dynamic_cast<quillorn::CheckDirectoriesDialog*>(dialogs[0]) : nullptr;
  if (dialog == nullptr) {
    std::fprintf(stderr, "no dialog\n");
    return 1;
  }
  checking = true;
  dialog->get_frame_clock()->signal_paint().connect([&] { dialog_painted = true; });
  double sampled = 0;
  while (dialog->checking()) {
    g_main_context_iteration(nullptr, TRUE);
    if (Milliseconds() - sampled > 50) {
      sampled = Milliseconds();
      rss_peak = std::max(rss_peak, quillorn::bench::ResidentKiB());
    }
  }
  const double check_ms = Milliseconds() - start;
  checking = false;
  const std::string progress = dialog->progress_bar().get_text();
  window.directory_list().remove_tick_callback(tick);
  dialog->close();
  IterateFor(200);

  std::printf("check_bench: %d added links, %d servers answering after %d ms\n", kLinks, kServers,
              kDelayMs);
  std::printf("  curl --parallel-max 8:  %8.0f ms  (%ld requests, exit %d)\n", curl_ms,
              curl_requests, curl_status);
  std::printf("  Check Directories:      %8.0f ms  (%ld requests, %s)  = %.2f x curl\n", check_ms,
              servers.Requests() - before_requests, progress.c_str(), check_ms / curl_ms);
  std::printf("  resident memory:        %8ld KiB before, %ld KiB at most during (+%.1f MiB)\n",
              rss_before, rss_peak, static_cast<double>(rss_peak - rss_before) / 1024.0);
  std::printf("  frame in which the dialog opens: %.1f ms (a message's: %.1f ms)\n", opening_frame,
              message_frame);
  std::printf(
      "  longest frame while checking and scrolling: %.1f ms, %.0f ms into the check (%d of %d"
      " frames over 50 ms); scrolling alone: %.1f ms\n",
      worst_frame, worst_at, slow_frames, frames, worst_alone);
  return 0;
}
