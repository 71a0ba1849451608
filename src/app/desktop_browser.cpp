/*
 * Hands an address to the desktop through GTK, and makes the maker's two addresses from one site
 * constant, its closing slashes dropped before the help page's name is joined on.
 */
#include "app/desktop_browser.h"

#include <gtk/gtk.h>

namespace quillorn {

namespace {
class ShowUriBrowser : public DesktopBrowser {
 public:
  void Open(Gtk::Window& owner, const std::string& uri) override {
    gtk_show_uri(owner.gobj(), uri.c_str(), GDK_CURRENT_TIME);
  }
};

std::string WithoutTrailingSlash(std::string site) {
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}
}  // namespace

DesktopBrowser& SystemDesktopBrowser() {
  // Made on the first call and shared by later ones.
  static ShowUriBrowser browser;
  return browser;
}

std::string MakerHomePage() { return QUILLORN_MAKER_SITE; }

std::string MakerOnlineHelpPage() {
  return WithoutTrailingSlash(QUILLORN_MAKER_SITE) + "/quillornhelp.html";
}

}  // namespace quillorn
