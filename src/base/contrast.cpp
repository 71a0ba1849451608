/*
 * Measures contrast from luminance in linear light and searches for a readable colour. The search
 * blends sRGB channels directly, then judges every blend by the background it contrasts with
 * least. No state is kept between calls.
 */
#include "base/contrast.h"

#include <algorithm>
#include <cmath>

namespace quillorn {

namespace {

// The luminance weights hold only for linear light, so the sRGB curve is undone first.
double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

Rgb Mix(const Rgb& from, const Rgb& to, double part) {
  return {from.red + (to.red - from.red) * part, from.green + (to.green - from.green) * part,
          from.blue + (to.blue - from.blue) * part};
}

double LeastContrast(const Rgb& colour, std::initializer_list<Rgb> backgrounds) {
  // 21 is the highest ratio there is, so any background can only lower it.
  double least = 21;
  for (const Rgb& background : backgrounds)
    least = std::min(least, ContrastRatio(colour, background));
  return least;
}

}  // namespace

double RelativeLuminance(const Rgb& colour) {
  return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
}

double ContrastRatio(const Rgb& a, const Rgb& b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb ReadableOn(const Rgb& preferred, std::initializer_list<Rgb> backgrounds, double minimum) {
  if (backgrounds.size() == 0 || LeastContrast(preferred, backgrounds) >= minimum) return preferred;
  double luminance = 0;
  for (const Rgb& background : backgrounds) luminance += RelativeLuminance(background);
  // The early return for an empty list keeps this from dividing by zero.
  luminance /= static_cast<double>(backgrounds.size());
  // Black and white meet a background at the same contrast where its
  // luminance is about 0.18: darker backgrounds read better with white.
  const Rgb end = luminance < 0.1791 ? Rgb{1, 1, 1} : Rgb{0, 0, 0};
  constexpr int kSteps = 200;
  for (int step = 1; step < kSteps; ++step) {
    // Blending from `preferred` each time makes the first success the nearest step: step 50 is a
    // quarter of the way.
    const Rgb mixed = Mix(preferred, end, static_cast<double>(step) / kSteps);
    if (LeastContrast(mixed, backgrounds) >= minimum) return mixed;
  }
  // The last resort, returned even if it misses `minimum` too.
  return end;
}

}  // namespace quillorn
