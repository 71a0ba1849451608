// Memory of the main process: Quillorn's main window after start-up and after
// 50 directory pages opened with "Next" (each filled), next to a bare GTK
// window with one WebKit view after loading the same 50 pages. Each side runs
// in a fresh process; the figures are resident set sizes (VmRSS).
//
//   memory_bench
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include "app/main_window.h"
#include "directories/directory_list_file.h"
#include "support/child_process.h"
#include "support/local_http_server.h"
#include "support/resident_memory.h"
#include "support/temp_folder.h"
#include "widgets/styles.h"

namespace {

// The number of directory pages each side opens; both sample memory at page 25 as well as at the
// end, so a value below 25 would leave the middle figure at 0.
constexpr int kPages = 50;

// Blocks in the main loop until `done` holds. There is no timeout, so the condition must be one
// that a main-loop callback makes true.
void Iterate(const std::function<bool()>& done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

// A submission form like a directory's, a few dozen fields and some text.
std::string DirectoryPage(int n) {
  std::string html = "<!DOCTYPE html><title>directory " + std::to_string(n) + "</title><form>";
  for (const char* name :
       {"title", "url", "description", "keywords", "name", "email", "recip_url"}) {
    html += std::string("<label>") + name + "</label><input name='" + name + "'><br>";
  }
  html += "<select name='category'>";
  for (int o = 0; o < 60; ++o) html += "<option>Category " + std::to_string(o) + "</option>";
  html += "</select>";
  for (int p = 0; p < 40; ++p)
    html += "<p>Rules of the directory, paragraph " + std::to_string(p) + ".</p>";
  return html + "</form>";
}

void Serve(quillorn::testing::LocalHttpServer& server) {
  // Both ends are included, which gives 51 pages, /dir0/submit to /dir50/submit. The bare window
  // loads only 0 to 49.
  for (int i = 0; i <= kPages; ++i)
    server.Serve("/dir" + std::to_string(i) + "/submit", DirectoryPage(i));
}

int RunQuillorn() {
  quillorn::testing::LocalHttpServer server;
  Serve(server);
  quillorn::testing::TempFolder folder;
  // A private copy, because dir.txt and addedlinks.txt are overwritten below.
  std::filesystem::copy(QUILLORN_PROGRAM_DIR, folder.path(),
                        std::filesystem::copy_options::recursive);
  std::vector<std::string> addresses;
  for (int i = 0; i <= kPages; ++i)
    addresses.push_back(server.Url("/dir" + std::to_string(i) + "/submit"));
  quillorn::testing::WriteFile(folder / "dir.txt",
                               *quillorn::EncodeDirectoryList(addresses, nullptr));
  std::string links;
  // The closing slash keeps the labels distinct: "dir1/" occurs in "/dir1/submit" but not in
  // "/dir10/submit".
  for (int i = 0; i <= kPages; ++i) links += "dir" + std::to_string(i) + "/\r\n";
  // The added links are labels here: each names one directory of the table.
  quillorn::testing::WriteFile(folder / "addedlinks.txt", links);

  quillorn::ProgramState state;
  state.ActiveProfile = {"My Shop",          "http://shop.example/",     "Things", "shop", "Ann",
                         "ann@shop.example", "http://shop.example/links"};
  std::ostringstream diagnostics;
  quillorn::InstallStyles();
  quillorn::MainWindow window(quillorn::ProgramFiles{folder.path()}, state, diagnostics);
  int fills = 0;
  // Connected before Load() so that the first fill is counted; every wait below relies on this
  // running total.
  window.signal_filled().connect([&](const quillorn::FillReport&) { ++fills; });
  window.Load();
  window.present();
  Iterate([&] { return fills >= 1; });
  const long start = quillorn::bench::ResidentKiB();
  window.directory_list().MakeCurrent(10);  // the first added link
  Iterate([&] { return fills >= 2; });
  long at25 = 0;
  // Starts at 1 because MakeCurrent has already opened the first page, so 49 clicks make 50 pages.
  for (int page = 1; page < kPages; ++page) {
    g_signal_emit_by_name(window.next_button().gobj(), "clicked");
    // Two fills came before the loop, so the first click waits for the third. Waiting here keeps a
    // click from overtaking the previous page's fill.
    Iterate([&] { return fills >= 2 + page; });
    // At page 24 there have been 24 clicks plus the first page, which makes 25.
    if (page + 1 == 25) at25 = quillorn::bench::ResidentKiB();
  }
  // Child() parses these three KiB figures by position, so RunMinimal must print the same order.
  std::printf("%ld %ld %ld\n", start, at25, quillorn::bench::ResidentKiB());
  return 0;
}

int RunMinimal() {
  quillorn::testing::LocalHttpServer server;
  Serve(server);
  Gtk::Window window;
  window.set_default_size(802, 542);
  GtkWidget* view = webkit_web_view_new();
  gtk_window_set_child(window.gobj(), view);
  int loads = 0;
  // The unary plus turns the lambda into a plain function pointer, which the G_CALLBACK cast
  // needs. The handler keeps the address of `loads`.
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer n) {
                     // The signal fires for several stages of one load; counting only the last
                     // gives one per page. WebKit also sends it after a failed load, so failures
                     // count too.
                     if (e == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(n);
                   }),
                   &loads);
  window.present();
  // Nothing has been requested yet, so this is the window with an empty view, whereas RunQuillorn
  // samples after its first fill.
  const long start = quillorn::bench::ResidentKiB();
  long at25 = 0;
  for (int page = 0; page < kPages; ++page) {
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view),
                             server.Url("/dir" + std::to_string(page) + "/submit").c_str());
    Iterate([&] { return loads >= page + 1; });
    if (page + 1 == 25) at25 = quillorn::bench::ResidentKiB();
  }
  std::printf("%ld %ld %ld\n", start, at25, quillorn::bench::ResidentKiB());
  return 0;
}

std::vector<long> Child(const char* self, const char* role) {
  std::istringstream in(quillorn::bench::RunChild(self, {role}));
  // Empty output leaves all three at -1, which main prints as -0.0 MiB.
  std::vector<long> values(3, -1);
  in >> values[0] >> values[1] >> values[2];
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  // The program starts itself again with a role; with any other arguments it is the parent, which
  // only launches the children and prints.
  if (argc == 2 &&
      (std::strcmp(argv[1], "--quillorn") == 0 || std::strcmp(argv[1], "--minimal") == 0)) {
    gtk_init();
    // No Gtk::Application is created here, so gtkmm's wrappers have to be set up by hand.
    Gtk::init_gtkmm_internals();
    return std::strcmp(argv[1], "--quillorn") == 0 ? RunQuillorn() : RunMinimal();
  }
  const std::vector<long> q = Child(argv[0], "--quillorn");
  const std::vector<long> m = Child(argv[0], "--minimal");
  std::printf("main process resident memory (MiB)\n");
  std::printf("%28s %10s %10s %10s\n", "", "start", "25 pages", "50 pages");
  std::printf("%28s %10.1f %10.1f %10.1f\n", "quillorn main window", q[0] / 1024.0, q[1] / 1024.0,
              q[2] / 1024.0);
  std::printf("%28s %10.1f %10.1f %10.1f\n", "bare GTK + WebKit view", m[0] / 1024.0, m[1] / 1024.0,
              m[2] / 1024.0);
  // Growth covers only the second 25 pages: 204800 KiB then 215040 KiB prints +10.0 MiB, and a
  // shrinking process shows a minus sign.
  std::printf("ratio after 50 pages %.2f; growth from page 25 to 50: %+.1f MiB (bare: %+.1f MiB)\n",
              static_cast<double>(q[2]) / static_cast<double>(m[2]), (q[2] - q[1]) / 1024.0,
              (m[2] - m[1]) / 1024.0);
  return 0;
}
