/*
 * Keeps a layout designed at 96 dots per inch in step with the desktop's text scale.
 * TextScaleWatch hands each new scale to ScaledLayout, which stores it, renews its size request
 * and queues a resize; GTK then measures the widget from the scaled design and has the children
 * placed in size_allocate_vfunc.
 */
#include "widgets/scaled_layout.h"

#include <algorithm>

#include <gtkmm/root.h>

namespace quillorn {

namespace {
Glib::RefPtr<Gtk::Settings> DesktopSettings() { return Gtk::Settings::get_default(); }
}  // namespace

double DesktopTextScale() {
  auto settings = DesktopSettings();
  // Without default settings, as when there is no display, the scale is 1.
  return settings ? TextScaleOf(settings->property_gtk_xft_dpi().get_value()) : 1.0;
}

TextScaleWatch::TextScaleWatch(std::function<void(double scale)> apply) : apply_(std::move(apply)) {
  if (auto settings = DesktopSettings()) {
    changed_ = settings->property_gtk_xft_dpi().signal_changed().connect(
        [this] { apply_(DesktopTextScale()); });
  }
  apply_(DesktopTextScale());
}

// The lambda's captured `this` is not tracked by sigc, so a connection left in place would call
// into a destroyed watch.
TextScaleWatch::~TextScaleWatch() { changed_.disconnect(); }

namespace {
// The smallest size GTK lets `child` take, in pixels.
int MinimumPixels(Gtk::Widget& child, Gtk::Orientation orientation) {
  int minimum = 0, natural = 0, ignored = -1;
  child.measure(orientation, -1, minimum, natural, ignored, ignored);
  return minimum;
}
}  // namespace

// The watch calls back while it is being constructed, so watch_ is declared last: were it built
// before scale_, the default of 1 would overwrite the scale just stored.
ScaledLayout::ScaledLayout(int designed_width, int designed_height)
    : designed_width_(designed_width),
      designed_height_(designed_height),
      watch_([this](double scale) {
        scale_ = scale;
        // The scaled size is the layout's request, as a fixed layout's is.
        set_size_request(ScaledLength(designed_width_, scale),
                         ScaledLength(designed_height_, scale));
        queue_resize();
      }) {}

ScaledLayout::~ScaledLayout() {
  // The window lets go of a focus inside first: it holds the focused widget,
  // whose own widget (an entry's) would hear of the window's going after it
  // has gone.
  if (Gtk::Root* root = get_root()) {
    if (Gtk::Widget* focus = root->get_focus(); focus != nullptr && focus->is_ancestor(*this)) {
      root->unset_focus();
    }
  }
  // A GTK widget that parented its children itself has to unparent them before it goes.
  for (auto& [child, designed] : children_) child->unparent();
}

void ScaledLayout::Put(Gtk::Widget& child, const PixelRect& designed) {
  children_.emplace_back(&child, designed);
  child.set_parent(*this);
}

Gtk::SizeRequestMode ScaledLayout::get_request_mode_vfunc() const {
  return Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void ScaledLayout::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                 int& minimum_baseline, int& natural_baseline) const {
  minimum = natural = ScaledLength(
      orientation == Gtk::Orientation::HORIZONTAL ? designed_width_ : designed_height_, scale_);
  minimum_baseline = natural_baseline = -1;
}

void ScaledLayout::on_direction_changed(Gtk::TextDirection previous) {
  Gtk::Widget::on_direction_changed(previous);
  // Direction affects the places but not the measured size, so a new allocation is enough.
  queue_allocate();
}

void ScaledLayout::size_allocate_vfunc(int width, int, int) {
  const bool rtl = get_direction() == Gtk::TextDirection::RTL;
  for (auto& [child, designed] : children_) {
    // Mirroring waits until the width is final: under a right-to-left direction a child widened
    // from 80 to 100 pixels then keeps its right edge and grows to the left.
    PixelRect placed = PlaceInArea(designed, designed_width_, scale_, false);
    placed.width = std::max(placed.width, MinimumPixels(*child, Gtk::Orientation::HORIZONTAL));
    placed.height = std::max(placed.height, MinimumPixels(*child, Gtk::Orientation::VERTICAL));
    if (rtl) placed.left = MirroredLeft(placed.left, placed.width, width);
    child->size_allocate(Gtk::Allocation(placed.left, placed.top, placed.width, placed.height), -1);
  }
}

}  // namespace quillorn
