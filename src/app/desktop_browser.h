// The desktop's own web browser, which opens the maker's pages (never the
// browser inside the main window). Tests put a recording fake in its place.
#pragma once

#include <string>

#include <gtkmm/window.h>

namespace quillorn {

class DesktopBrowser {
 public:
  virtual ~DesktopBrowser() = default;
  // Asks the desktop to open `uri` in the user's default browser, with
  // `owner` as the window that asked. The outcome is not reported.
  virtual void Open(Gtk::Window& owner, const std::string& uri) = 0;
};

// The real one: hands the address to the desktop.
DesktopBrowser& SystemDesktopBrowser();

// The maker's pages.
std::string MakerHomePage();
std::string MakerOnlineHelpPage();

}  // namespace quillorn
