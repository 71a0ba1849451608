#include "app/about_box.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>

#include "app/main_window_layout.h"

namespace quillorn {

frmF2::frmF2(DesktopBrowser& desktop) : desktop_(desktop) {
  set_title("About Quillorn");
  set_resizable(false);
  set_name("frmF2");
  add_css_class("dialog-font");
  // Inner area 4470 x 1860 twips.
  content_.set_size_request(TwipsToPixels(4470), TwipsToPixels(1860));
  content_.set_margin(10);
  content_.set_spacing(4);

  lblTitle.add_css_class("about-title");
  lblTitle.set_xalign(0);
  Label2.set_text("Version " QUILLORN_VERSION);
  Label2.add_css_class("about-version");
  Label2.set_xalign(1);

  Line1.set_content_height(3);
  Line1.set_draw_func([](const Cairo::RefPtr<Cairo::Context>& cr, int width, int) {
    cr->set_line_width(1);
    cr->set_source_rgb(128 / 255.0, 128 / 255.0, 128 / 255.0);
    cr->move_to(0, 0.5);
    cr->line_to(width, 0.5);
    cr->stroke();
    cr->set_line_width(2);
    cr->set_source_rgb(1, 1, 1);
    cr->move_to(0, 2);
    cr->line_to(width, 2);
    cr->stroke();
  });

  Label1.set_text(MakerHomePage());
  Label1.add_css_class("about-link");
  Label1.set_xalign(0);
  gtk_widget_set_cursor_from_name(GTK_WIDGET(Label1.gobj()), "pointer");
  auto click = Gtk::GestureClick::create();
  click->signal_released().connect([this](int, double, double) { OnLabel1Clicked(); });
  Label1.add_controller(click);

  lblDisclaimer.set_text("Copyright \u00a9 2026 the Quillorn authors. All rights reserved.");
  lblDisclaimer.set_xalign(0);
  lblDisclaimer.set_wrap(true);

  cmdOK.set_halign(Gtk::Align::END);
  cmdOK.set_valign(Gtk::Align::END);
  cmdOK.set_vexpand(true);
  cmdOK.add_css_class("compact");
  cmdOK.signal_clicked().connect([this] { close(); });

  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&lblTitle, &Label2, &Line1, &Label1,
                                                            &lblDisclaimer, &cmdOK}) {
    content_.append(*w);
  }
  set_child(content_);
  set_default_widget(cmdOK);
  cmdOK.grab_focus();

  // "O K" is both the default and the cancel button: Enter and Escape press it.
  keys_ = Gtk::EventControllerKey::create();
  keys_->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType) {
        if (key == GDK_KEY_Return || key == GDK_KEY_KP_Enter || key == GDK_KEY_Escape) {
          close();
          return true;
        }
        return false;
      },
      false);
  add_controller(keys_);
}

void frmF2::OnLabel1Clicked() { desktop_.Open(*this, MakerHomePage()); }

}  // namespace quillorn
