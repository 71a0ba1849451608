#include "base/text_scale.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

TEST(TextScale, FollowsTheDesktopsFontResolution) {
  EXPECT_DOUBLE_EQ(TextScaleOf(96 * 1024), 1.0);
  EXPECT_DOUBLE_EQ(TextScaleOf(122880), 1.25);  // "Large Text"
  EXPECT_DOUBLE_EQ(TextScaleOf(144 * 1024), 1.5);
  // No resolution set: GTK draws at 96 dots per inch.
  EXPECT_DOUBLE_EQ(TextScaleOf(0), 1.0);
  EXPECT_DOUBLE_EQ(TextScaleOf(-1), 1.0);
}

TEST(TextScale, PlacesKeepTheirDesignAtOne) {
  const PixelRect designed{12, 252, 49, 21};
  EXPECT_EQ(PlaceInArea(designed, 320, 1.0, false), designed);
  // Mirrored: as far from the right edge as it was from the left.
  EXPECT_EQ(PlaceInArea(designed, 320, 1.0, true), (PixelRect{259, 252, 49, 21}));
}

TEST(TextScale, ControlsThatMeetOrKeepApartStillDoWhenScaled) {
  // The profile list's buttons: each gap of 11 px or so, rounding must not
  // let two touch or overlap at any scale.
  const PixelRect row[] = {{12, 252, 49, 21},
                           {72, 252, 53, 21},
                           {136, 252, 49, 21},
                           {196, 252, 53, 21},
                           {260, 252, 49, 21}};
  for (double scale : {1.0, 1.1, 1.25, 4.0 / 3.0, 1.5, 1.75, 2.0}) {
    for (bool rtl : {false, true}) {
      SCOPED_TRACE(testing::Message() << scale << (rtl ? " right-to-left" : ""));
      const int area = ScaledLength(320, scale);
      int gap_sum = 0;
      for (std::size_t k = 0; k < std::size(row); ++k) {
        const PixelRect placed = PlaceInArea(row[k], 320, scale, rtl);
        EXPECT_GE(placed.left, 0);
        EXPECT_LE(placed.left + placed.width, area);
        EXPECT_NEAR(placed.width, row[k].width * scale, 1.0);
        EXPECT_NEAR(placed.height, row[k].height * scale, 1.0);
        if (k == 0) continue;
        const PixelRect before = PlaceInArea(row[k - 1], 320, scale, rtl);
        const int gap = rtl ? before.left - (placed.left + placed.width)
                            : placed.left - (before.left + before.width);
        EXPECT_GT(gap, 0);
        gap_sum += gap;
      }
      // Controls that touch keep touching.
      const PixelRect label = PlaceInArea({8, 12, 313, 17}, 351, scale, rtl);
      const PixelRect below = PlaceInArea({8, 29, 333, 189}, 351, scale, rtl);
      EXPECT_EQ(label.top + label.height, below.top);
      EXPECT_GT(gap_sum, 0);
    }
  }
}

TEST(TextScale, RightToLeftMirrorsAcrossTheScaledArea) {
  for (double scale : {1.0, 1.25, 1.5}) {
    const PixelRect ltr = PlaceInArea({76, 240, 81, 21}, 351, scale, false);
    const PixelRect rtl = PlaceInArea({76, 240, 81, 21}, 351, scale, true);
    EXPECT_EQ(rtl.left, ScaledLength(351, scale) - ltr.left - ltr.width) << scale;
    EXPECT_EQ(rtl.width, ltr.width);
    EXPECT_EQ(rtl.top, ltr.top);
  }
  EXPECT_EQ(MirroredLeft(10, 30, 100), 60);
}

}  // namespace
}  // namespace quillorn
