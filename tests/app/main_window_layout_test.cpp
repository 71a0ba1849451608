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

}  // namespace
}  // namespace quillorn
