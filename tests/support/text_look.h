// How a label's text is drawn: the font a screen reader reports for it (its
// layout's font description and attributes, as GTK hands them to AT-SPI) and
// the faces that fontconfig actually picked to draw it.
#pragma once

#include <string>
#include <vector>

#include <gtkmm/label.h>
#include <gtkmm/widget.h>

namespace quillorn::testing {

// One face that draws part of a label's text.
struct DrawingFace {
  std::string family;  // "Liberation Sans", not the family asked for
  double size_px = 0;
  int weight = 0;  // 400 regular, 700 bold
};

struct TextLook {
  std::string asked_family;  // the family list the style gives, as a screen reader reads it
  double asked_size_px = 0;
  int asked_weight = 0;
  bool underlined = false;         // the whole text
  std::vector<DrawingFace> faces;  // one per run of the laid-out text
};

TextLook LookOf(Gtk::Label& label);

// Every label under `root`, `root` included, in tree order.
std::vector<Gtk::Label*> LabelsUnder(Gtk::Widget& root);

}  // namespace quillorn::testing
