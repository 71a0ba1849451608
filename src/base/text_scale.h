// The desktop's text scale, and where a control designed at 96 dots per inch
// goes at that scale: its edges scaled with the text, and its place mirrored
// under a right-to-left language.
#pragma once

namespace quillorn {

// The scale of the desktop's text, from GTK's font resolution `xft_dpi`
// (the gtk-xft-dpi setting: 1024 times the dots per inch; 0 or less when the
// desktop sets none): 1 at 96 dots per inch, 1.25 under GNOME's "Large Text".
double TextScaleOf(int xft_dpi);

// A length designed at 96 dots per inch, in pixels at `scale`.
int ScaledLength(int designed, double scale);

// A rectangle in pixels: left and top from the area's corner.
struct PixelRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The left of a control `width` wide whose left is `left` in an area
// `area_width` wide, seen from the area's other side (right-to-left).
inline int MirroredLeft(int left, int width, int area_width) { return area_width - left - width; }

// Where a control designed at `designed` (pixels at 96 dots per inch) in an
// area designed `area_width` wide goes at `scale`: each edge is scaled and
// rounded on its own, so that controls that meet or keep apart at 96 dots
// per inch still do; under right-to-left it is mirrored across the scaled
// area.
PixelRect PlaceInArea(const PixelRect& designed, int area_width, double scale, bool right_to_left);

}  // namespace quillorn
