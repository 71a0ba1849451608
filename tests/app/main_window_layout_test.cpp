#include "app/main_window_layout.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

TEST(LayOutMainWindow, NormalSize) {
  const MainWindowPlaces p = LayOutMainWindow(12030, 8130, MainWindowPlaces{});
  EXPECT_EQ(p.browser, (TwipRect{10, 10, 8615, 8030}));
  EXPECT_EQ(p.list, (TwipRect{8665, 10, 3315, 7330}));
  EXPECT_EQ(p.progress, (TwipRect{8665, 7430, 3315, 255}));
  EXPECT_EQ(p.next, (TwipRect{8815, 7780, 1335, 375}));
  EXPECT_EQ(p.add_links, (TwipRect{10350, 7780, 1275, 375}));
  // The buttons reach 25 twips below the inner area.
  EXPECT_EQ(p.next.top + p.next.height, 8130 + 25);
}

TEST(LayOutMainWindow, BelowTheThresholdNothingMoves) {
  MainWindowPlaces before = LayOutMainWindow(9000, 9000, MainWindowPlaces{});
  for (auto [w, h] : {std::pair{4999.f, 9000.f}, {9000.f, 4999.f}, {0.f, 0.f}}) {
    EXPECT_EQ(LayOutMainWindow(w, h, before), before) << w << " x " << h;
  }
  EXPECT_EQ(LayOutMainWindow(4999, 4999, MainWindowPlaces{}), MainWindowPlaces{});
}

TEST(LayOutMainWindow, TheThresholdItselfIsLaidOut) {
  const MainWindowPlaces p = LayOutMainWindow(5000, 5000, MainWindowPlaces{});
  EXPECT_EQ(p.browser.width, 1585);
  EXPECT_EQ(p.list.height, 4200);
}

TEST(LayOutMainWindow, ControlsFollowTheSizesTheyActuallyTook) {
  LayoutReadBack read_back;
  read_back.browser_width = [](float asked) { return asked + 30; };
  read_back.list_height = [](float asked) { return asked - 600; };
  const MainWindowPlaces p = LayOutMainWindow(12030, 8130, MainWindowPlaces{}, read_back);
  EXPECT_EQ(p.browser.width, 8645);
  EXPECT_EQ(p.list.left, 8695);
  EXPECT_EQ(p.list.height, 6730);
  EXPECT_EQ(p.progress.top, 7430 - 600);
  EXPECT_EQ(p.next.top, 7780 - 600);
  EXPECT_EQ(p.add_links.left, 8645 + 400 + 1335);
}

TEST(LayOutMainWindow, TwipsArePixelsAtTheDesktopsTextScale) {
  EXPECT_EQ(TwipsToPixels(375), 25);
  EXPECT_EQ(TwipsToPixels(375, 1.25), 31);  // 12 twips to a pixel, as at 120 dpi
  EXPECT_EQ(TwipsToPixels(375, 1.5), 38);   // 10, as at 144 dpi
  EXPECT_EQ(PixelsToTwips(802, 1.0), 12030);
  EXPECT_EQ(PixelsToTwips(1203, 1.5), 12030);
}

TEST(LayOutMainWindow, TheButtonsAreNeverCutByTheBottomEdge) {
  // At every text scale and size the rule lays out, the buttons keep the
  // rule's top and are drawn down to the area's edge: 350 twips, which holds
  // a caption of the scaled font (its line about 1.2 times 11 px, 13 px at
  // 96 dots per inch, and two pixels of border), and never more.
  for (double scale : {1.0, 1.25, 1.5, 2.0}) {
    for (int area_height : {542, 600, 800, 1013}) {
      SCOPED_TRACE(::testing::Message() << scale << " at " << area_height << " px");
      const float height = PixelsToTwips(area_height, scale);
      if (height < kLayoutThreshold) continue;
      const MainWindowPlaces p = LayOutMainWindow(PixelsToTwips(1000, scale), height, {});
      for (const TwipRect& button : {p.next, p.add_links}) {
        const int top = TwipsToPixels(button.top, scale);
        const int least = static_cast<int>(13 * scale + 0.5) + 2;
        const int drawn =
            HeightWithin(top, TwipsToPixels(button.height, scale), area_height, least);
        EXPECT_LE(top + drawn, area_height);
        EXPECT_GE(drawn, least);
        EXPECT_GE(drawn, TwipsToPixels(350, scale) - 1);
      }
    }
  }
}

TEST(LayOutMainWindow, HeightWithinTheArea) {
  struct Case {
    int top, height, area, least, drawn;
  } cases[] = {
      {100, 25, 200, 15, 25},  // well inside: as the rule gives it
      {519, 25, 542, 15, 23},  // the rule's 25 twips below the edge: shorter
      {530, 25, 542, 15, 15},  // less room than the caption needs: cut
      {600, 25, 542, 15, 15},  // below the edge altogether
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeightWithin(c.top, c.height, c.area, c.least), c.drawn) << c.top << " " << c.area;
  }
}

}  // namespace
}  // namespace quillorn
