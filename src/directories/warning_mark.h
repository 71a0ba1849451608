// The warning mark of the directory list: a triangle with an exclamation
// mark, drawn in the given colour, beside an entry whose latest check did not
// find a form to fill (check_targets.h, CheckMarkText).
#pragma once

#include <cairomm/context.h>
#include <gdkmm/rgba.h>

namespace quillorn {

void DrawWarningMark(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height,
                     const Gdk::RGBA& color);

}  // namespace quillorn
