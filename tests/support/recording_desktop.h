#pragma once

#include <string>
#include <vector>

#include "app/desktop_browser.h"

namespace quillorn::testing {

// Stands in for the desktop's browser: remembers what it was asked to open.
class RecordingDesktop : public DesktopBrowser {
 public:
  void Open(Gtk::Window& owner, const std::string& uri) override {
    opened.push_back({&owner, uri});
  }
  struct Request {
    Gtk::Window* owner;
    std::string uri;
  };
  std::vector<Request> opened;
};

}  // namespace quillorn::testing
