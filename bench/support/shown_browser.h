// What the page benchmarks share: the program's WebKit browser shown in a
// window of its own, pages loaded into it and messages sent to its page, each
// waited for on the main loop; and the median of a run's figures.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/window.h>

#include "automation/fill_values.h"
#include "automation/webkit_browser.h"

namespace quillorn::bench {

// Sets GTK up and shows the browser of the built program folder.
class ShownBrowser {
 public:
  ShownBrowser();

  WebKitBrowser& browser() { return browser_; }
  // Loads `html` as if from `base` and waits until it has finished loading.
  void LoadHtml(const std::string& html, const std::string& base = "http://127.0.0.1/");
  // Asks the page's extension to fill the page from `values` and waits for
  // the answer.
  void Fill(const FillValues& values);

 private:
  WebKitBrowser browser_;
  Gtk::Window window_;
  bool loaded_ = false;
};

// Runs the main loop until `done` holds.
void Iterate(const bool& done);

double Median(std::vector<double> figures);

// A profile with a value for every field.
FillValues ShopValues();

}  // namespace quillorn::bench
