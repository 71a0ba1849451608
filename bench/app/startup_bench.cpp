// Start-up time: from process start to the main window shown with the help
// page loaded, for Quillorn's main window and for a bare GTK window holding
// one WebKit view that loads the same page. Each run is a fresh process;
// the runs alternate and the medians are printed.
//
//   startup_bench [runs]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtkmm/application.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include "app/main_window.h"
#include "support/child_process.h"
#include "widgets/styles.h"

namespace {

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::string HelpUri() { return std::string("file://") + QUILLORN_PROGRAM_DIR "/quillornhelp.html"; }

// Prints the moment both the window is mapped and the help page has loaded.
struct Finish {
  bool mapped = false;
  bool loaded = false;
  Glib::RefPtr<Gtk::Application> app;
  void Check() {
    if (mapped && loaded) {
      std::printf("%.6f\n", MonotonicSeconds());
      std::fflush(stdout);
      app->quit();
    }
  }
};

int RunQuillorn() {
  auto app =
      Gtk::Application::create("org.quillorn.StartupBench", Gio::Application::Flags::NON_UNIQUE);
  quillorn::ProgramState state;
  const quillorn::ProgramFiles files{QUILLORN_PROGRAM_DIR};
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
      finish.loaded = window->browser().CurrentUri() == HelpUri();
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

void OnMinimalLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* finish = static_cast<Finish*>(data);
  if (event == WEBKIT_LOAD_FINISHED && webkit_web_view_get_uri(view) == HelpUri()) {
    finish->loaded = true;
    finish->Check();
  }
}

int RunMinimal() {
  auto app = Gtk::Application::create("org.quillorn.StartupBenchMinimal",
                                      Gio::Application::Flags::NON_UNIQUE);
  Finish finish{.app = app};
  std::unique_ptr<Gtk::Window> window;
  app->signal_activate().connect([&] {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(802, 542);
    GtkWidget* view = webkit_web_view_new();
    gtk_window_set_child(window->gobj(), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnMinimalLoad), &finish);
    window->signal_map().connect([&] {
      finish.mapped = true;
      finish.Check();
    });
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), HelpUri().c_str());
    app->add_window(*window);
    window->present();
  });
  app->run(0, nullptr);
  window.reset();
  return 0;
}

// Starts this program as `role` and returns seconds from spawn to its finish.
double TimeChild(const char* self, const char* role) {
  const double start = MonotonicSeconds();
  return std::strtod(quillorn::bench::RunChild(self, role).c_str(), nullptr) - start;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--quillorn") == 0) return RunQuillorn();
  if (argc == 2 && std::strcmp(argv[1], "--minimal") == 0) return RunMinimal();
  const int runs = argc == 2 ? std::max(1, std::atoi(argv[1])) : 7;

  TimeChild(argv[0], "--minimal");  // warm the file cache for both
  TimeChild(argv[0], "--quillorn");
  std::vector<double> quillorn, minimal;
  for (int i = 0; i < runs; ++i) {
    minimal.push_back(TimeChild(argv[0], "--minimal"));
    quillorn.push_back(TimeChild(argv[0], "--quillorn"));
  }
  const double q = Median(quillorn) * 1000, m = Median(minimal) * 1000;
  std::printf("start-up to window shown with the help page loaded, median of %d runs\n", runs);
  std::printf("  quillorn main window      %8.1f ms\n", q);
  std::printf("  bare GTK + WebKit view    %8.1f ms\n", m);
  std::printf("  ratio                     %8.2f\n", q / m);
  return 0;
}
