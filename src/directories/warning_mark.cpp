/*
 * Strokes a triangle and a bar and fills a dot below the bar, all placed by fractions of the area,
 * while the line width stays fixed.
 */
#include "directories/warning_mark.h"

namespace quillorn {

void DrawWarningMark(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height,
                     const Gdk::RGBA& color) {
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
  cr->set_line_width(1.2);
  cr->move_to(width * 0.5, height * 0.05);
  cr->line_to(width * 0.97, height * 0.95);
  cr->line_to(width * 0.03, height * 0.95);
  // Joins the last corner to the first, which completes the triangle's third side.
  cr->close_path();
  cr->stroke();
  cr->move_to(width * 0.5, height * 0.35);
  cr->line_to(width * 0.5, height * 0.65);
  cr->stroke();
  cr->rectangle(width * 0.45, height * 0.74, width * 0.1, height * 0.1);
  cr->fill();
}

}  // namespace quillorn
