// The main window's inner area: places the browser, the list, the progress
// bar and the two buttons by the layout rule every time its size changes, at
// the desktop's text scale, mirrored under a right-to-left language.
#pragma once

#include <gtkmm/widget.h>

#include "app/main_window_layout.h"
#include "widgets/scaled_layout.h"

namespace quillorn {

class ControlArea : public Gtk::Widget {
 public:
  ControlArea(Gtk::Widget& browser, Gtk::Widget& list, Gtk::Widget& progress, Gtk::Widget& next,
              Gtk::Widget& add_links);
  ~ControlArea() override;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void measure_vfunc(Gtk::Orientation orientation, int for_size, int& minimum, int& natural,
                     int& minimum_baseline, int& natural_baseline) const override;
  void size_allocate_vfunc(int width, int height, int baseline) override;
  void on_direction_changed(Gtk::TextDirection previous) override;

 private:
  // Gives `control` its place `rect` in an area of `area_width` x
  // `area_height` pixels.
  void Place(Gtk::Widget& control, const TwipRect& rect, int area_width, int area_height);

  Gtk::Widget& browser_;
  Gtk::Widget& list_;
  Gtk::Widget& progress_;
  Gtk::Widget& next_;
  Gtk::Widget& add_links_;
  MainWindowPlaces places_;
  double scale_ = 1;
  TextScaleWatch text_scale_;
};

}  // namespace quillorn
