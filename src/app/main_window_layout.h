// Where the main window's five controls go when its inner area changes size.
// All lengths are twips (15 to a pixel at 96 dots per inch), single precision.
#pragma once

#include <functional>

namespace quillorn {

struct TwipRect {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
  bool operator==(const TwipRect&) const = default;
};

// The controls' places when designed; they hold until the first resize.
struct MainWindowPlaces {
  TwipRect browser{60, 60, 7995, 7935};
  TwipRect list{8640, 60, 3315, 6300};
  TwipRect next{9180, 7560, 1335, 375};
  TwipRect progress{8640, 6540, 3315, 255};
  TwipRect add_links{10620, 7560, 1275, 375};
  bool operator==(const MainWindowPlaces&) const = default;
};

inline constexpr float kNormalInnerWidth = 12030;
inline constexpr float kNormalInnerHeight = 8130;
inline constexpr float kLayoutThreshold = 5000;
inline constexpr float kTwipsPerPixel = 15;

// A control may settle on another size than the one asked for: these report
// the width the browser took and the height the list took.
struct LayoutReadBack {
  std::function<float(float asked)> browser_width = [](float asked) { return asked; };
  std::function<float(float asked)> list_height = [](float asked) { return asked; };
};

// Lays the controls out for an inner area of `width` x `height`. Below 5000 in
// either direction nothing moves and `places` is returned as it was. Widths
// of the list and buttons and heights of the bar and buttons never change.
MainWindowPlaces LayOutMainWindow(float width, float height, const MainWindowPlaces& places,
                                  const LayoutReadBack& read_back = {});

// The height a control placed `top` pixels down for `height` pixels is drawn
// in an area `area_height` pixels high: the rule's buttons reach 25 twips
// below the area, so a control that would be cut by its bottom edge is made
// shorter, but never shorter than `least`, the height its caption needs.
int HeightWithin(int top, int height, int area_height, int least);

// Twips and pixels at the desktop's text scale `scale`: 15 twips to a pixel
// at 1 (96 dots per inch), 12 at 1.25 (120), as twips are to pixels at the
// screen's resolution.
inline int TwipsToPixels(float twips, double scale = 1) {
  return static_cast<int>(twips * scale / kTwipsPerPixel + 0.5);
}
inline float PixelsToTwips(int pixels, double scale = 1) {
  return static_cast<float>(pixels * kTwipsPerPixel / scale);
}

}  // namespace quillorn
