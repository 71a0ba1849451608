#include "app/about_box.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>

#include "app/main_window_layout.h"
#include "base/text_scale.h"

namespace quillorn {

AboutBox::AboutBox(DesktopBrowser& desktop) : desktop_(desktop) {
  set_title(_("About Quillorn"));
  set_resizable(false);
  set_name("about-box");
  add_css_class("dialog-font");

  title_label_.add_css_class("about-title");
  title_label_.set_xalign(0);
  version_label_.set_text(Glib::ustring::compose(_("Version %1"), QUILLORN_VERSION));
  version_label_.add_css_class("about-version");
  version_label_.set_xalign(1);

  rule_.set_content_height(3);
  rule_.add_css_class("about-rule");
  // In the style's colours: the line in the rule's colour (a grey that reads
  // on the window), the light under it in the colour of the style's views.
  rule_.set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cr, int width, int) {
    auto style = rule_.get_style_context();
    const Gdk::RGBA line = style->get_color();
    Gdk::RGBA light;
    if (!style->lookup_color("theme_base_color", light)) light.set_rgba(1, 1, 1);
    cr->set_line_width(1);
    cr->set_source_rgb(line.get_red(), line.get_green(), line.get_blue());
    cr->move_to(0, 0.5);
    cr->line_to(width, 0.5);
    cr->stroke();
    cr->set_line_width(2);
    cr->set_source_rgb(light.get_red(), light.get_green(), light.get_blue());
    cr->move_to(0, 2);
    cr->line_to(width, 2);
    cr->stroke();
  });

  site_link_.set_text(MakerHomePage());
  site_link_.add_css_class("about-link");
  site_link_.set_xalign(0);
  gtk_widget_set_cursor_from_name(GTK_WIDGET(site_link_.gobj()), "pointer");
  auto click = Gtk::GestureClick::create();
  click->signal_released().connect([this](int, double, double) { OnSiteLinkClicked(); });
  site_link_.add_controller(click);

  copyright_label_.set_text(_("Copyright \u00a9 2026 the Quillorn authors. All rights reserved."));
  copyright_label_.set_xalign(0);
  copyright_label_.set_wrap(true);
  // A line too long for the box wraps rather than widening the box.
  copyright_label_.set_max_width_chars(1);

  // TRANSLATORS: the About box's button, spaced out as the box has always shown it.
  ok_button_.set_label(_("O K"));
  ok_button_.set_halign(Gtk::Align::END);
  ok_button_.set_valign(Gtk::Align::END);
  ok_button_.set_vexpand(true);
  ok_button_.add_css_class("compact");
  ok_button_.signal_clicked().connect([this] { close(); });

  for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{
           &title_label_, &version_label_, &rule_, &site_link_, &copyright_label_, &ok_button_}) {
    content_.append(*w);
  }
  set_child(content_);
  set_default_widget(ok_button_);
  ok_button_.grab_focus();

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

void AboutBox::ApplyTextScale(double scale) {
  // Inner area 4470 x 1860 twips at 96 dots per inch.
  content_.set_size_request(TwipsToPixels(4470, scale), TwipsToPixels(1860, scale));
  content_.set_margin(ScaledLength(10, scale));
  content_.set_spacing(ScaledLength(4, scale));
}

void AboutBox::OnSiteLinkClicked() { desktop_.Open(*this, MakerHomePage()); }

}  // namespace quillorn
