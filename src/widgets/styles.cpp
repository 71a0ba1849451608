#include "widgets/styles.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include <cstdio>
#include <string>

#include "base/contrast.h"

namespace quillorn {

namespace {
// Arial and Times New Roman are drawn, where they are missing, by the faces
// fontconfig gives the same character widths (Liberation Sans and Liberation
// Serif), so the dialogs' texts keep the widths they were laid out for.
// Verdana, whose widths no free face shares, is drawn by DejaVu Sans, a face
// of like proportions. The About box's own labels are more specific than the
// dialog font, so they keep their own fonts. Every colour is the style's, or
// one of the colours chosen for it (ReadableColours); a selected row's text
// keeps the selection's colour. A progress bar's text and a table's column
// titles, which the style dims below a readable contrast, are in its text
// colour.
constexpr const char* kStyleSheet = R"css(
.directory-list, .directory-list label { font-family: Verdana, "DejaVu Sans", sans-serif; font-size: 9pt; font-weight: normal; }
.directory-list row { padding: 1px 4px; min-height: 0; }
button.compact { padding: 0 6px; min-height: 0; min-width: 0; }
.dialog-font { font-weight: normal; }
.dialog-font, .dialog-font label, .dialog-font button, .dialog-font entry, .dialog-font textview { font-family: Arial, "Liberation Sans", sans-serif; font-size: 8.25pt; }
.dialog-font label.about-title { font-family: "Times New Roman", "Liberation Serif", serif; font-size: 15.75pt; font-weight: bold; color: @theme_text_color; }
.dialog-font label.about-version { font-size: 9pt; }
.dialog-font label.about-link { text-decoration: underline; color: @quillorn_link_color; }
.about-rule { color: @quillorn_rule_color; }
.profile-dialog entry { min-height: 0; padding: 0 3px; }
.profile-list row { padding: 0 3px; min-height: 0; }
.lost-listing { color: @quillorn_lost_color; font-weight: bold; }
row:selected .lost-listing { color: inherit; }
row:selected { background-color: @quillorn_selection_color; }
progressbar, columnview > header > button { color: @theme_fg_color; }
)css";

Rgb RgbOf(const Gdk::RGBA& colour) {
  return {colour.get_red(), colour.get_green(), colour.get_blue()};
}

std::string CssOf(const Rgb& colour) {
  char css[32];
  std::snprintf(css, sizeof css, "rgb(%d,%d,%d)", static_cast<int>(colour.red * 255 + 0.5),
                static_cast<int>(colour.green * 255 + 0.5),
                static_cast<int>(colour.blue * 255 + 0.5));
  return css;
}

// The colours of our own that must read on the style's backgrounds (a
// window's and a list's), chosen anew for each style: a lost listing in the
// style's error colour, the About box's link in its selection colour and its
// rule in grey, and the background of a selected row, on which the
// selection's text colour must read; each made lighter or darker as far as
// it takes (a little past the minimum, so that channels of whole numbers
// keep it).
std::string ReadableColours() {
  Gtk::Label probe;
  auto style = probe.get_style_context();
  auto named = [&](const char* name, Rgb fallback) {
    Gdk::RGBA colour;
    return style->lookup_color(name, colour) ? RgbOf(colour) : fallback;
  };
  constexpr double kMinimum = kReadableContrast + 0.1;
  const Rgb window = named("theme_bg_color", {0.965, 0.961, 0.957});
  const Rgb list = named("theme_base_color", {1, 1, 1});
  const Rgb selection = named("theme_selected_bg_color", {0.21, 0.52, 0.89});
  const Rgb lost = ReadableOn(named("error_color", {0.8, 0, 0}), {window, list}, kMinimum);
  const Rgb link = ReadableOn(selection, {window}, kMinimum);
  const Rgb rule = ReadableOn({0.5, 0.5, 0.5}, {window}, kMinimum);
  const Rgb selected =
      ReadableOn(selection, {named("theme_selected_fg_color", {1, 1, 1})}, kMinimum);
  return "@define-color quillorn_lost_color " + CssOf(lost) + ";\n" +
         "@define-color quillorn_link_color " + CssOf(link) + ";\n" +
         "@define-color quillorn_rule_color " + CssOf(rule) + ";\n" +
         "@define-color quillorn_selection_color " + CssOf(selected) + ";\n";
}

void LoadReadableColours(const Glib::RefPtr<Gtk::CssProvider>& colours) {
  colours->load_from_data(ReadableColours());
}

}  // namespace

void InstallStyles() {
  static bool installed = false;
  if (installed) return;
  auto display = Gdk::Display::get_default();
  if (!display) return;
  // The colours first: the style sheet names them.
  static Glib::RefPtr<Gtk::CssProvider> colours = Gtk::CssProvider::create();
  LoadReadableColours(colours);
  Gtk::StyleContext::add_provider_for_display(display, colours,
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kStyleSheet);
  Gtk::StyleContext::add_provider_for_display(display, provider,
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // A change of style (dark or light, another theme) chooses them again.
  if (auto settings = Gtk::Settings::get_for_display(display)) {
    settings->property_gtk_application_prefer_dark_theme().signal_changed().connect(
        [] { LoadReadableColours(colours); });
    settings->property_gtk_theme_name().signal_changed().connect(
        [] { LoadReadableColours(colours); });
  }
  installed = true;
}

}  // namespace quillorn
