/*
 * Adds the style rules for the profile dialogs and their list to the default display, on the first
 * call that finds one.
 */
#include "profiles/profile_dialog_style.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace quillorn {

namespace {
constexpr const char* kStyleSheet = R"css(
.profile-dialog entry, .profile-dialog textview { font-family: Arial, "Liberation Sans", sans-serif; font-size: 8.25pt; }
.profile-dialog entry { min-height: 0; padding: 0 3px; }
.profile-list row { padding: 0 3px; min-height: 0; }
)css";
}  // namespace

void InstallProfileDialogStyle() {
  static bool installed = false;
  if (installed) return;
  auto display = Gdk::Display::get_default();
  // The flag stays false without a display, so a later call tries again.
  if (!display) return;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kStyleSheet);
  // At application priority these rules override the theme's, while the user's own style sheet
  // still overrides them.
  Gtk::StyleContext::add_provider_for_display(display, provider,
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  installed = true;
}

}  // namespace quillorn
