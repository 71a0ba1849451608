#include "widgets/styles.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace quillorn {

namespace {
// Arial and Times New Roman are drawn, where they are missing, by the faces
// fontconfig gives the same character widths (Liberation Sans and Liberation
// Serif), so the dialogs' texts keep the widths they were laid out for.
// Verdana, whose widths no free face shares, is drawn by DejaVu Sans, a face
// of like proportions. The About box's own labels are more specific than the
// dialog font, so they keep their own fonts.
constexpr const char* kStyleSheet = R"css(
.directory-list, .directory-list label { font-family: Verdana, "DejaVu Sans", sans-serif; font-size: 9pt; font-weight: normal; }
.directory-list row { padding: 1px 4px; min-height: 0; }
button.compact { padding: 0 6px; min-height: 0; min-width: 0; }
.dialog-font { font-weight: normal; }
.dialog-font, .dialog-font label, .dialog-font button, .dialog-font entry, .dialog-font textview { font-family: Arial, "Liberation Sans", sans-serif; font-size: 8.25pt; }
.dialog-font label.about-title { font-family: "Times New Roman", "Liberation Serif", serif; font-size: 15.75pt; font-weight: bold; color: black; }
.dialog-font label.about-version { font-size: 9pt; }
.dialog-font label.about-link { text-decoration: underline; color: @theme_selected_bg_color; }
.profile-dialog entry { min-height: 0; padding: 0 3px; }
.profile-list row { padding: 0 3px; min-height: 0; }
label.lost-listing { color: #bf1c28; font-weight: bold; }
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
