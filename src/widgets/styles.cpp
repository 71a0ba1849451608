#include "widgets/styles.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace quillorn {

namespace {
constexpr const char* kStyleSheet = R"css(
.directory-list, .directory-list label { font-family: Verdana, "DejaVu Sans", sans-serif; font-size: 9pt; }
.directory-list row { padding: 1px 4px; min-height: 0; }
button.compact { padding: 0 6px; min-height: 0; min-width: 0; }
.dialog-font, .dialog-font label, .dialog-font button { font-family: Arial, "Liberation Sans", sans-serif; font-size: 8.25pt; }
.about-title { font-family: "Times New Roman", "Liberation Serif", serif; font-size: 15.75pt; font-weight: bold; color: black; }
.about-version { font-family: Arial, "Liberation Sans", sans-serif; font-size: 9pt; }
.about-link { text-decoration: underline; color: @theme_selected_bg_color; }
.profile-dialog entry, .profile-dialog textview { font-family: Arial, "Liberation Sans", sans-serif; font-size: 8.25pt; }
.profile-dialog entry { min-height: 0; padding: 0 3px; }
.profile-list row { padding: 0 3px; min-height: 0; }
)css";
}  // namespace

void InstallStyles() {
  static bool installed = false;
  if (installed) return;
  auto display = Gdk::Display::get_default();
  if (!display) return;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kStyleSheet);
  Gtk::StyleContext::add_provider_for_display(display, provider,
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  installed = true;
}

}  // namespace quillorn
