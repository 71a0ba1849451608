// Windows laid out at 96 dots per inch that follow the desktop's text scale
// (the gtk-xft-dpi setting, which GTK's fonts follow) and mirror under a
// right-to-left language.
#pragma once

#include <functional>
#include <vector>

#include <gtkmm/settings.h>
#include <gtkmm/widget.h>

#include "base/text_scale.h"

namespace quillorn {

// The desktop's text scale now: 1 at 96 dots per inch.
double DesktopTextScale();

// Calls `apply` with the desktop's text scale now and again whenever it
// changes, as long as the watch lives.
class TextScaleWatch : public sigc::trackable {
 public:
  explicit TextScaleWatch(std::function<void(double scale)> apply);
  ~TextScaleWatch();
  TextScaleWatch(const TextScaleWatch&) = delete;
  TextScaleWatch& operator=(const TextScaleWatch&) = delete;

 private:
  std::function<void(double)> apply_;
  sigc::connection changed_;
};

// A layout of fixed places designed in pixels at 96 dots per inch: at the
// desktop's text scale its size and each child's place are scaled with the
// text, and under a right-to-left direction the places are mirrored, as GTK
// mirrors its boxes (Gtk::Fixed does neither). A child whose caption needs
// more than its place is given what it needs, growing away from its leading
// edge (to the right, or to the left when mirrored).
class ScaledLayout : public Gtk::Widget {
 public:
  ScaledLayout(int designed_width, int designed_height);
  ~ScaledLayout() override;

  // Adds `child` (in tab order) at `designed`.
  void Put(Gtk::Widget& child, const PixelRect& designed);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int for_size, int& minimum, int& natural,
                     int& minimum_baseline, int& natural_baseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;
  void on_direction_changed(Gtk::TextDirection previous) override;

 private:
  int designed_width_;
  int designed_height_;
  double scale_ = 1;
  std::vector<std::pair<Gtk::Widget*, PixelRect>> children_;
  TextScaleWatch watch_;
};

}  // namespace quillorn
