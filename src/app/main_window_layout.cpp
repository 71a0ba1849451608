/*
 * Places the controls from left to right and top to bottom: the width the browser reports sets
 * where the right column starts, and the height the list reports sets the rows beneath it.
 */
#include "app/main_window_layout.h"

#include <algorithm>

namespace quillorn {

MainWindowPlaces LayOutMainWindow(float width, float height, const MainWindowPlaces& places,
                                  const LayoutReadBack& read_back) {
  if (height < kLayoutThreshold || width < kLayoutThreshold) return places;
  MainWindowPlaces out = places;

  out.browser = {10, 10, width - places.list.width - 100, height - 100};
  const float b = read_back.browser_width(out.browser.width);
  out.browser.width = b;

  // A browser that settles at 8600 puts the list at 8650, so the gap stays 50.
  out.list = {b + 50, 10, places.list.width, height - 800};
  const float l = read_back.list_height(out.list.height);
  out.list.height = l;

  out.progress = {b + 50, l + 100, places.list.width, places.progress.height};
  out.next = {b + 200, l + 450, places.next.width, places.next.height};
  out.add_links = {b + 400 + places.next.width, l + 450, places.add_links.width,
                   places.add_links.height};
  return out;
}

int HeightWithin(int top, int height, int area_height, int least) {
  // Top 90, height 25, area 100 and least 8 give 10.
  return std::max(least, std::min(height, area_height - top));
}

}  // namespace quillorn
