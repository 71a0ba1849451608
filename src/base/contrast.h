// How well a colour reads on another (the contrast ratio of the web's
// accessibility guidelines), and the colour nearest a preferred one that
// reads well on a style's backgrounds.
#pragma once

#include <initializer_list>

namespace quillorn {

// An sRGB colour, each channel 0 to 1.
struct Rgb {
  double red = 0;
  double green = 0;
  double blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The minimum contrast of text with its background.
inline constexpr double kReadableContrast = 4.5;

// The relative luminance of `colour`: 0 for black, 1 for white.
double RelativeLuminance(const Rgb& colour);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(const Rgb& a, const Rgb& b);

// `preferred` when it reads on every one of `backgrounds` with `minimum`
// contrast or more; otherwise the first colour, on the way from `preferred`
// towards white (on dark backgrounds) or black (on light ones), that does.
Rgb ReadableOn(const Rgb& preferred, std::initializer_list<Rgb> backgrounds,
               double minimum = kReadableContrast);

}  // namespace quillorn
