/*
 * Shows a line of text in a small box and hides it again by timer. Show and the pointer's leaving
 * both start the wait through HideAfter, while the pointer's entering cancels it. At most one
 * timer is pending, held in `timer_`.
 */
#include "automation/fill_note.h"

#include <gtkmm/eventcontrollermotion.h>

#include "widgets/accessible_label.h"

namespace quillorn {

FillNote::FillNote() : Gtk::Box(Gtk::Orientation::HORIZONTAL) {
  set_name("fill-note");
  add_css_class("app-notification");
  add_css_class("osd");
  set_halign(Gtk::Align::CENTER);
  set_valign(Gtk::Align::END);
  set_margin(12);
  set_focusable(false);
  // GTK takes a widget's accessible role only while it is made.
  GtkWidget* label = GTK_WIDGET(
      g_object_new(GTK_TYPE_LABEL, "accessible-role", GTK_ACCESSIBLE_ROLE_STATUS, nullptr));
  gtk_box_append(gobj(), label);  // takes the label's floating reference
  label_ = Glib::wrap(GTK_LABEL(label));
  label_->set_name("fill-note-text");
  label_->set_wrap(true);
  label_->set_max_width_chars(80);
  label_->set_margin(6);
  set_visible(false);

  auto motion = Gtk::EventControllerMotion::create();
  motion->signal_enter().connect([this](double, double) {
    pointer_inside_ = true;
    timer_.disconnect();
  });
  motion->signal_leave().connect([this] {
    pointer_inside_ = false;
    if (get_visible()) HideAfter(after_pointer_seconds_);
  });
  add_controller(motion);
}

// The timer's callback captures `this`, so it must not outlive the note.
FillNote::~FillNote() { timer_.disconnect(); }

void FillNote::Show(const std::string& text) {
  label_->set_text(text);
  // The status's name is what a screen reader says of it.
  SetAccessibleLabel(*label_, text.c_str());
  set_visible(true);
  // Under a resting pointer no wait starts; the leave handler starts it later.
  if (pointer_inside_) {
    timer_.disconnect();
  } else {
    HideAfter(shown_seconds_);
  }
}

std::string FillNote::text() const { return label_->get_text(); }

void FillNote::HideAfter(unsigned seconds) {
  // Without this, a text shown at 0 s and replaced at 5 s would vanish at 6 s instead of 11 s with
  // the default wait.
  timer_.disconnect();
  timer_ = Glib::signal_timeout().connect_seconds(
      [this] {
        set_visible(false);
        // Returning false removes the timeout, so it fires once.
        return false;
      },
      seconds);
}

}  // namespace quillorn
