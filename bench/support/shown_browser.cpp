/*
 * Turns asynchronous page loads and messages into blocking calls. A callback sets a flag while
 * Iterate runs the default main context. The waits have no time limit.
 */
#include "support/shown_browser.h"

#include <algorithm>

#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include "automation/fill_message.h"

namespace quillorn::bench {

namespace {
// GTK is up before the first widget is made.
bool InitGtk() {
  gtk_init();
  Gtk::init_gtkmm_internals();
  return true;
}
}  // namespace

// The comma runs InitGtk before browser_ is built; window_, declared later, follows.
ShownBrowser::ShownBrowser() : browser_((InitGtk(), ProgramFiles{QUILLORN_PROGRAM_DIR})) {
  window_.set_default_size(800, 600);
  window_.set_child(browser_.widget());
  window_.present();
  browser_.signal_document_complete().connect([this] { loaded_ = true; });
}

void ShownBrowser::LoadHtml(const std::string& html, const std::string& base) {
  // Cleared first, or an earlier load's true would end the wait at once.
  loaded_ = false;
  webkit_web_view_load_html(browser_.view(), html.c_str(), base.c_str());
  Iterate(loaded_);
}

void ShownBrowser::Fill(const FillValues& values) {
  bool done = false;
  browser_.SendToPage(kFillMessage, FillValuesToVariant(values), [&](GVariant*) { done = true; });
  Iterate(done);
}

// By reference, so the loop sees a callback's change.
void Iterate(const bool& done) {
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

// Needs at least one figure; of four, index 2 gives the upper middle one.
double Median(std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  return figures[figures.size() / 2];
}

FillValues ShopValues() {
  FillValues values;
  values.ActiveProfile = {"My Shop", "http://shop.example/", "Hand-made things.",        "shop",
                          "Ann",     "ann@shop.example",     "http://shop.example/links"};
  return values;
}

}  // namespace quillorn::bench
