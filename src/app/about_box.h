// `frmF2`, the About box: the program's name and version, the maker's web
// address (a click opens it in the desktop's browser) and the copyright line.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/desktop_browser.h"

namespace quillorn {

class frmF2 : public Gtk::Window {
 public:
  explicit frmF2(DesktopBrowser& desktop);

  Gtk::Label lblTitle{"Quillorn"};
  Gtk::Label Label2;
  Gtk::DrawingArea Line1;  // the etched rule: a grey line over a white one
  Gtk::Label Label1;
  Gtk::Label lblDisclaimer;
  Gtk::Button cmdOK{"O K"};

  // What a click on the web address does.
  void OnLabel1Clicked();
  // Enter and Escape go through this controller.
  Glib::RefPtr<Gtk::EventControllerKey> key_controller() const { return keys_; }

 private:
  DesktopBrowser& desktop_;
  Glib::RefPtr<Gtk::EventControllerKey> keys_;
  Gtk::Box content_{Gtk::Orientation::VERTICAL};
};

}  // namespace quillorn
