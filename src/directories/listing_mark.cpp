/*
 * Puts the outcome of a directory's verification into words and into a drawing, both chosen by the
 * mark's kind.
 */
#include "directories/listing_mark.h"

#include <algorithm>
#include <numbers>

#include <glib/gi18n.h>
#include <glibmm/ustring.h>

#include "base/display_text.h"

namespace quillorn {

std::string ListingMarkText(const ListingMark& mark) {
  switch (mark.kind) {
    case ListingMarkKind::kListed:
      return Glib::ustring::compose(_("Listed on %1"), DisplayText(mark.date));
    case ListingMarkKind::kLost:
      return Glib::ustring::compose(_("Listing lost on %1"), DisplayText(mark.date));
    case ListingMarkKind::kNone:
      break;
  }
  return {};
}

void DrawListingMark(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height,
                     const Gdk::RGBA& color, ListingMarkKind kind) {
  if (kind == ListingMarkKind::kNone) return;
  const double size = std::min(width, height);
  const double cx = width / 2.0;
  const double cy = height / 2.0;
  // One unit is left free at the edge: an 11 by 11 area gives r = 4.5 around the centre (5.5,
  // 5.5).
  const double r = size / 2.0 - 1.0;
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
  if (kind == ListingMarkKind::kLost) {
    cr->set_line_width(1.8);
    // The radius is cut so that the thicker line stays inside: with r = 4.5 the ring reaches 4.1 +
    // 0.9 = 5.0.
    cr->arc(cx, cy, r - 0.4, 0, 2 * std::numbers::pi);
    cr->stroke();
    cr->move_to(cx - r * 0.7, cy + r * 0.7);
    cr->line_to(cx + r * 0.7, cy - r * 0.7);
    cr->stroke();
    return;
  }
  // A badge: the disc in the text's colour, the tick cut out of it.
  cr->arc(cx, cy, r, 0, 2 * std::numbers::pi);
  cr->fill();
  // CLEAR erases what the stroke covers, so the tick shows the background whatever the colour is.
  cr->set_operator(Cairo::Context::Operator::CLEAR);
  cr->set_line_width(1.6);
  cr->move_to(cx - r * 0.55, cy + r * 0.05);
  cr->line_to(cx - r * 0.1, cy + r * 0.5);
  cr->line_to(cx + r * 0.6, cy - r * 0.45);
  cr->stroke();
  // Left at CLEAR, later drawing on this context would erase too.
  cr->set_operator(Cairo::Context::Operator::OVER);
}

}  // namespace quillorn
