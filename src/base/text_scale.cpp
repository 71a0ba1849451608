/*
 * Turns the desktop's font resolution into a scale factor and uses it to place designed rectangles
 * in pixels.
 */
#include "base/text_scale.h"

#include <cmath>

namespace quillorn {

namespace {
constexpr double kDesignedXftDpi = 96.0 * 1024.0;
}  // namespace

double TextScaleOf(int xft_dpi) { return xft_dpi > 0 ? xft_dpi / kDesignedXftDpi : 1.0; }

int ScaledLength(int designed, double scale) {
  return static_cast<int>(std::lround(designed * scale));
}

PixelRect PlaceInArea(const PixelRect& designed, int area_width, double scale, bool right_to_left) {
  const int left = ScaledLength(designed.left, scale);
  const int top = ScaledLength(designed.top, scale);
  // The width is the gap between two rounded edges: left 2 and width 2 at 1.25 give edges 3 and 5,
  // so width 2, and a neighbour designed at 4 starts exactly at 5.
  PixelRect placed{left, top, ScaledLength(designed.left + designed.width, scale) - left,
                   ScaledLength(designed.top + designed.height, scale) - top};
  if (right_to_left) {
    placed.left = MirroredLeft(placed.left, placed.width, ScaledLength(area_width, scale));
  }
  return placed;
}

}  // namespace quillorn
