#include "app/control_area.h"

#include <algorithm>

namespace quillorn {

namespace {
// The smallest size GTK lets a control take, in pixels.
int MinimumPixels(const Gtk::Widget& control, Gtk::Orientation orientation) {
  int minimum = 0, natural = 0, minimum_baseline = -1, natural_baseline = -1;
  control.measure(orientation, -1, minimum, natural, minimum_baseline, natural_baseline);
  return minimum;
}
}  // namespace

ControlArea::ControlArea(Gtk::Widget& browser, Gtk::Widget& list, Gtk::Widget& progress,
                         Gtk::Widget& next, Gtk::Widget& add_links)
    : browser_(browser), list_(list), progress_(progress), next_(next), add_links_(add_links) {
  set_overflow(Gtk::Overflow::HIDDEN);
  // Children in tab order: browser, list, "Next", progress bar, "Add Links".
  for (Gtk::Widget* child : {&browser_, &list_, &next_, &progress_, &add_links_}) {
    child->set_parent(*this);
  }
}

ControlArea::~ControlArea() {
  for (Gtk::Widget* child : {&browser_, &list_, &next_, &progress_, &add_links_}) {
    child->unparent();
  }
}

Gtk::SizeRequestMode ControlArea::get_request_mode_vfunc() const {
  return Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void ControlArea::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                int& minimum_baseline, int& natural_baseline) const {
  // No minimum: the window may be made as small as the user likes; the
  // controls are then cut off by its edges.
  minimum = 0;
  natural = TwipsToPixels(orientation == Gtk::Orientation::HORIZONTAL ? kNormalInnerWidth
                                                                      : kNormalInnerHeight);
  minimum_baseline = natural_baseline = -1;
}

void ControlArea::size_allocate_vfunc(int width, int height, int) {
  LayoutReadBack read_back;
  read_back.browser_width = [this](float asked) {
    return std::max(asked, PixelsToTwips(MinimumPixels(browser_, Gtk::Orientation::HORIZONTAL)));
  };
  read_back.list_height = [this](float asked) {
    return std::max(asked, PixelsToTwips(MinimumPixels(list_, Gtk::Orientation::VERTICAL)));
  };
  places_ = LayOutMainWindow(PixelsToTwips(width), PixelsToTwips(height), places_, read_back);
  Place(browser_, places_.browser);
  Place(list_, places_.list);
  Place(progress_, places_.progress);
  Place(next_, places_.next);
  Place(add_links_, places_.add_links);
}

void ControlArea::Place(Gtk::Widget& control, const TwipRect& rect) {
  Gtk::Allocation allocation(
      TwipsToPixels(rect.left), TwipsToPixels(rect.top),
      std::max(TwipsToPixels(rect.width), MinimumPixels(control, Gtk::Orientation::HORIZONTAL)),
      std::max(TwipsToPixels(rect.height), MinimumPixels(control, Gtk::Orientation::VERTICAL)));
  control.size_allocate(allocation, -1);
}

}  // namespace quillorn
