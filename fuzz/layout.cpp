// Fuzz target: the main window's layout rule, over a run of resizes.
//
// The input is a run of 16-byte records, each one resize: an inner width and
// height and the amounts by which the browser's width and the list's height
// settle away from what they are asked for. The first byte picks how the
// record is read:
//  - even: four floats as they are, NaN, infinities and denormals included;
//  - odd: as the window does it, four 16-bit whole numbers of pixels, the
//    last two the smallest browser width and list height, below which the
//    controls do not settle; every place is turned back into pixels.
// Each resize starts from the places the one before left. Whatever the
// numbers: below 5000 in either direction nothing changes; the widths of the
// list and buttons and the heights of the bar and buttons never change; and
// the layout holds no state, so a resize from the places first designed
// gives the same places as one from the places the run had reached.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/main_window_layout.h"

namespace {

using quillorn::LayoutReadBack;
using quillorn::MainWindowPlaces;
using quillorn::TwipRect;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "layout: %s\n", what);
    std::abort();
  }
}

// Bit for bit, so that places holding NaN compare as the same.
bool Same(const MainWindowPlaces& a, const MainWindowPlaces& b) {
  static_assert(sizeof(MainWindowPlaces) == 5 * sizeof(TwipRect) &&
                sizeof(TwipRect) == 4 * sizeof(float));
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckFixedSizes(const MainWindowPlaces& p) {
  const MainWindowPlaces designed;
  Check(SameFloat(p.list.width, designed.list.width) &&
            SameFloat(p.next.width, designed.next.width) &&
            SameFloat(p.add_links.width, designed.add_links.width) &&
            SameFloat(p.progress.height, designed.progress.height) &&
            SameFloat(p.next.height, designed.next.height) &&
            SameFloat(p.add_links.height, designed.add_links.height),
        "a size that never changes was changed");
}

// What the window does with a place: it turns it into whole pixels.
void CheckInPixels(const TwipRect& r) {
  for (float v : {r.left, r.top, r.width, r.height}) {
    Check(std::isfinite(v) && std::fabs(v) < 1e9f, "a place is not a size a display can have");
    const int pixels = quillorn::TwipsToPixels(v);
    Check(std::fabs(static_cast<float>(pixels) - v / quillorn::kTwipsPerPixel) <= 1,
          "a place in pixels is off");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool as_window = (data[0] & 1) != 0;
  ++data;
  --size;

  MainWindowPlaces places;
  for (; size >= 16; data += 16, size -= 16) {
    float width, height;
    LayoutReadBack read_back;
    if (as_window) {
      uint16_t n[4];
      std::memcpy(n, data, sizeof n);
      width = quillorn::PixelsToTwips(n[0]);
      height = quillorn::PixelsToTwips(n[1]);
      const float smallest_width = quillorn::PixelsToTwips(n[2]);
      const float smallest_height = quillorn::PixelsToTwips(n[3]);
      read_back.browser_width = [=](float asked) { return std::max(asked, smallest_width); };
      read_back.list_height = [=](float asked) { return std::max(asked, smallest_height); };
    } else {
      float f[4];
      std::memcpy(f, data, sizeof f);
      width = f[0];
      height = f[1];
      const float browser_settles = f[2];
      const float list_settles = f[3];
      read_back.browser_width = [=](float asked) { return asked + browser_settles; };
      read_back.list_height = [=](float asked) { return asked + list_settles; };
    }

    const MainWindowPlaces before = places;
    places = quillorn::LayOutMainWindow(width, height, before, read_back);
    if (width < quillorn::kLayoutThreshold || height < quillorn::kLayoutThreshold) {
      Check(Same(places, before), "a resize below the threshold moved a control");
    } else {
      Check(Same(places, quillorn::LayOutMainWindow(width, height, MainWindowPlaces{}, read_back)),
            "the places depend on the places before");
    }
    CheckFixedSizes(places);
    if (as_window) {
      for (const TwipRect& r :
           {places.browser, places.list, places.progress, places.next, places.add_links}) {
        CheckInPixels(r);
      }
    }
  }
  return 0;
}
