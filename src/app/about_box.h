// The About box: the program's name and version, the maker's web address (a
// click opens it in the desktop's browser) and the copyright line.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/desktop_browser.h"
#include "widgets/dialog_window.h"
#include "widgets/scaled_layout.h"

namespace quillorn {

class AboutBox : public DialogWindow {
 public:
  explicit AboutBox(DesktopBrowser& desktop);

  Gtk::Label& title_label() { return title_label_; }
  Gtk::Label& version_label() { return version_label_; }
  Gtk::Label& site_link() { return site_link_; }
  Gtk::Label& copyright_label() { return copyright_label_; }
  Gtk::Button& ok_button() { return ok_button_; }
  // Enter and Escape go through this controller.
  Glib::RefPtr<Gtk::EventControllerKey> key_controller() const { return keys_; }

  // What a click on the web address does.
  void OnSiteLinkClicked();

 private:
  // Sizes the box for the desktop's text scale.
  void ApplyTextScale(double scale);

  DesktopBrowser& desktop_;
  Gtk::Label title_label_{"Quillorn"};
  Gtk::Label version_label_;
  Gtk::DrawingArea rule_;  // the etched rule: a grey line over a white one
  Gtk::Label site_link_;
  Gtk::Label copyright_label_;
  Gtk::Button ok_button_;  // "O K"
  Glib::RefPtr<Gtk::EventControllerKey> keys_;
  Gtk::Box content_{Gtk::Orientation::VERTICAL};  // after its children: it goes first
  TextScaleWatch text_scale_{[this](double scale) { ApplyTextScale(scale); }};
};

}  // namespace quillorn
