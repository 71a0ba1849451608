#include "app/control_area.h"

#include <algorithm>

#include "base/text_scale.h"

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
    : browser_(browser),
      list_(list),
      progress_(progress),
      next_(next),
      add_links_(add_links),
      text_scale_([this](double scale) {
        scale_ = scale;
        queue_resize();
      }) {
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
  natural = TwipsToPixels(
      orientation == Gtk::Orientation::HORIZONTAL ? kNormalInnerWidth : kNormalInnerHeight, scale_);
  minimum_baseline = natural_baseline = -1;
}

void ControlArea::on_direction_changed(Gtk::TextDirection previous) {
  Gtk::Widget::on_direction_changed(previous);
  queue_allocate();
}

void ControlArea::size_allocate_vfunc(int width, int height, int) {
  // The rule works in twips; a twip is smaller in pixels the larger the
  // desktop's text, as on a screen of more dots per inch.
  LayoutReadBack read_back;
  read_back.browser_width = [this](float asked) {
    return std::max(asked,
                    PixelsToTwips(MinimumPixels(browser_, Gtk::Orientation::HORIZONTAL), scale_));
  };
  read_back.list_height = [this](float asked) {
    return std::max(asked, PixelsToTwips(MinimumPixels(list_, Gtk::Orientation::VERTICAL), scale_));
  };
  places_ = LayOutMainWindow(PixelsToTwips(width, scale_), PixelsToTwips(height, scale_), places_,
                             read_back);
  for (auto [control, rect] : {std::pair{&browser_, places_.browser},
                               {&list_, places_.list},
                               {&progress_, places_.progress},
                               {&next_, places_.next},
                               {&add_links_, places_.add_links}}) {
    Place(*control, rect, width, height);
  }
}

void ControlArea::Place(Gtk::Widget& control, const TwipRect& rect, int area_width,
                        int area_height) {
  const int top = TwipsToPixels(rect.top, scale_);
  const int width = std::max(TwipsToPixels(rect.width, scale_),
                             MinimumPixels(control, Gtk::Orientation::HORIZONTAL));
  const int least = MinimumPixels(control, Gtk::Orientation::VERTICAL);
  const int height =
      HeightWithin(top, std::max(TwipsToPixels(rect.height, scale_), least), area_height, least);
  int left = TwipsToPixels(rect.left, scale_);
  // Mirrored under a right-to-left language, as GTK mirrors its boxes.
  if (get_direction() == Gtk::TextDirection::RTL) left = MirroredLeft(left, width, area_width);
  control.size_allocate(Gtk::Allocation(left, top, width, height), -1);
}

}  // namespace quillorn
