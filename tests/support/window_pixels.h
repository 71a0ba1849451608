// A shown window drawn into pixels, as GTK draws it on the screen, and how
// well each of its texts reads there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtkmm/window.h>

namespace quillorn::testing {

// The window's pixels, 8-bit RGB, row after row.
struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  bool empty() const { return rgb.empty(); }
};

// Draws `window` (shown) into pixels with its own renderer; when `png` is
// not empty, saves them there too.
WindowPixels DrawWindow(Gtk::Window& window, const std::filesystem::path& png = {});

// How a text of the window reads on the pixels around it.
struct TextContrast {
  std::string what;     // `label "OK"`
  double contrast = 0;  // of the text's strongest pixel with its background
};

// Every text shown in `window` (labels, entries' and text views' text; not
// those of controls that are switched off, which need not read) measured on
// `pixels`: the background is the commonest colour of the text's box, the
// text the pixel that differs most from it.
std::vector<TextContrast> TextContrasts(Gtk::Window& window, const WindowPixels& pixels);

// The contrast of the strongest pixel of `widget`'s box with the commonest
// one (for lines drawn in a widget of their own).
double DrawnContrast(Gtk::Window& window, Gtk::Widget& widget, const WindowPixels& pixels);

}  // namespace quillorn::testing
