// Start-up: the time from process start to the main window shown with the
// help page loaded, and the main process's resident memory 1.5 s after that,
// for Quillorn's main window with 0, 3,000 and 10,000 added links and for a
// bare GTK window holding one WebKit view that loads the same page. Each run
// is a fresh process; the runs alternate and the medians are printed, with
// each figure as a multiple of the bare window's.
//
//   startup_bench [runs]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glibmm/main.h>
#include <gtkmm/application.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include "app/main_window.h"
#include "support/child_process.h"
#include "support/resident_memory.h"
#include "support/temp_folder.h"
#include "widgets/styles.h"

namespace {

constexpr int kAddedLinkCounts[] = {0, 3000, 10000};
constexpr unsigned kSettleMilliseconds = 1500;

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string HelpUri(const std::filesystem::path& folder) {
  return "file://" + (folder / "quillornhelp.html").string();
}

// Notes the moment both the window is mapped and the help page has loaded,
// then lets the process settle and prints that moment and the memory.
struct Finish {
  bool mapped = false;
  bool loaded = false;
  double at = 0;
  Glib::RefPtr<Gtk::Application> app;
  void Check() {
    if (!mapped || !loaded || at != 0) return;
    at = MonotonicSeconds();
    Glib::signal_timeout().connect_once(
        [this] {
          std::printf("%.6f %ld\n", at, quillorn::bench::ResidentKiB());
          std::fflush(stdout);
          app->quit();
        },
        kSettleMilliseconds);
  }
};

int RunQuillorn(const std::filesystem::path& folder) {
  auto app =
      Gtk::Application::create("org.quillorn.StartupBench", Gio::Application::Flags::NON_UNIQUE);
  quillorn::ProgramState state;
  const quillorn::ProgramFiles files{folder};
  std::unique_ptr<quillorn::MainWindow> window;
  Finish finish{.app = app};
  std::ostringstream diagnostics;
  app->signal_activate().connect([&] {
    quillorn::InstallStyles();
    window = std::make_unique<quillorn::MainWindow>(files, state, diagnostics);
    window->signal_map().connect([&] {
      finish.mapped = true;
      finish.Check();
    });
    window->browser().signal_document_complete().connect([&] {
      finish.loaded = finish.loaded || window->browser().CurrentUri() == HelpUri(folder);
      finish.Check();
    });
    window->Load();
    app->add_window(*window);
    window->present();
  });
  app->run(0, nullptr);
  window.reset();
  return 0;
}

struct Minimal {
  Finish finish;
  std::string uri;
};

void OnMinimalLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* minimal = static_cast<Minimal*>(data);
  if (event == WEBKIT_LOAD_FINISHED && webkit_web_view_get_uri(view) == minimal->uri) {
    minimal->finish.loaded = true;
    minimal->finish.Check();
  }
}

int RunMinimal(const std::filesystem::path& folder) {
  auto app = Gtk::Application::create("org.quillorn.StartupBenchMinimal",
                                      Gio::Application::Flags::NON_UNIQUE);
  Minimal minimal;
  minimal.finish.app = app;
  minimal.uri = HelpUri(folder);
  std::unique_ptr<Gtk::Window> window;
  app->signal_activate().connect([&] {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(802, 542);
    GtkWidget* view = webkit_web_view_new();
    gtk_window_set_child(window->gobj(), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnMinimalLoad), &minimal);
    window->signal_map().connect([&] {
      minimal.finish.mapped = true;
      minimal.finish.Check();
    });
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), minimal.uri.c_str());
    app->add_window(*window);
    window->present();
  });
  app->run(0, nullptr);
  window.reset();
  return 0;
}

// A copy of the program folder whose "addedlinks.txt" holds `count` lines.
std::unique_ptr<quillorn::testing::TempFolder> ProgramFolderWith(int count) {
  auto folder = std::make_unique<quillorn::testing::TempFolder>();
  std::filesystem::copy(QUILLORN_PROGRAM_DIR, folder->path(),
                        std::filesystem::copy_options::recursive);
  std::string links;
  for (int i = 0; i < count; ++i) links += "http://link" + std::to_string(i) + ".example/add\r\n";
  quillorn::testing::WriteFile(*folder / "addedlinks.txt", links);
  return folder;
}

struct Sample {
  double seconds = 0;
  double mib = 0;
};

// Runs this program as `role` on `folder`: seconds from spawn to its finish,
// and its resident memory after settling.
Sample Measure(const char* self, const char* role, const std::filesystem::path& folder) {
  const double start = MonotonicSeconds();
  std::istringstream out(quillorn::bench::RunChild(self, {role, folder.string()}));
  double finished = 0;
  long kib = -1;
  out >> finished >> kib;
  return {finished - start, static_cast<double>(kib) / 1024.0};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Series {
  std::vector<double> seconds, mib;
  void Add(const Sample& s) {
    seconds.push_back(s.seconds);
    mib.push_back(s.mib);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--quillorn") == 0) return RunQuillorn(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--minimal") == 0) return RunMinimal(argv[2]);
  const int runs = argc == 2 ? std::max(1, std::atoi(argv[1])) : 7;

  std::vector<std::unique_ptr<quillorn::testing::TempFolder>> folders;
  for (int count : kAddedLinkCounts) folders.push_back(ProgramFolderWith(count));
  const std::filesystem::path& bare_folder = folders.front()->path();

  Measure(argv[0], "--minimal", bare_folder);  // warm the file cache for both
  Measure(argv[0], "--quillorn", bare_folder);
  Series bare;
  std::vector<Series> quillorn(folders.size());
  for (int i = 0; i < runs; ++i) {
    bare.Add(Measure(argv[0], "--minimal", bare_folder));
    for (size_t f = 0; f < folders.size(); ++f) {
      quillorn[f].Add(Measure(argv[0], "--quillorn", folders[f]->path()));
    }
  }
  const double bare_ms = Median(bare.seconds) * 1000, bare_mib = Median(bare.mib);
  std::printf(
      "start-up to window shown with the help page loaded, and main-process memory %.1f s "
      "later; medians of %d runs\n",
      kSettleMilliseconds / 1000.0, runs);
  std::printf("%-32s %10s %7s %10s %7s\n", "", "start-up", "ratio", "memory", "ratio");
  std::printf("%-32s %7.1f ms %7s %6.1f MiB %7s\n", "bare GTK + WebKit view", bare_ms, "1.00",
              bare_mib, "1.00");
  for (size_t f = 0; f < folders.size(); ++f) {
    const double ms = Median(quillorn[f].seconds) * 1000, mib = Median(quillorn[f].mib);
    const std::string what = "quillorn, " + std::to_string(kAddedLinkCounts[f]) + " added links";
    std::printf("%-32s %7.1f ms %7.2f %6.1f MiB %7.2f  (%+.1f MiB)\n", what.c_str(), ms,
                ms / bare_ms, mib, mib / bare_mib, mib - bare_mib);
  }
  return 0;
}
