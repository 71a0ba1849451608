#include "directories/directory_list_box.h"

#include <gtkmm/gestureclick.h>
#include <gtkmm/label.h>

#include "base/display_text.h"
#include "widgets/accessible_label.h"

namespace quillorn {

DirectoryListBox::DirectoryListBox() {
  set_name("directory-list");
  add_css_class("directory-list");
  set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::AUTOMATIC);
  set_has_frame(true);
  list_.set_selection_mode(Gtk::SelectionMode::SINGLE);
  list_.set_activate_on_single_click(true);
  SetAccessibleLabel(list_, "Directories");
  set_child(list_);

  list_.signal_row_selected().connect(sigc::mem_fun(*this, &DirectoryListBox::OnRowSelected));
  list_.signal_row_activated().connect(sigc::mem_fun(*this, &DirectoryListBox::OnRowActivated));

  // A click on the entry that is already current selects nothing new, yet it
  // must open the directory again: note at the press whether it hit the
  // current row, and act on the activation that follows.
  auto click = Gtk::GestureClick::create();
  click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  click->signal_pressed().connect([this](int, double, double y) {
    Gtk::ListBoxRow* row = list_.get_row_at_y(static_cast<int>(y));
    pressed_on_current_ = row != nullptr && row == list_.get_selected_row();
  });
  list_.add_controller(click);
}

int DirectoryListBox::Current() const {
  const Gtk::ListBoxRow* row = list_.get_selected_row();
  return row == nullptr ? -1 : row->get_index();
}

void DirectoryListBox::Append(const std::string& label) {
  labels_.push_back(label);
  auto* text = Gtk::make_managed<Gtk::Label>(DisplayLine(label));
  text->set_xalign(0.0f);
  text->set_ellipsize(Pango::EllipsizeMode::END);
  list_.append(*text);
}

void DirectoryListBox::Clear() {
  clearing_ = true;
  list_.unselect_all();
  while (Gtk::Widget* row = list_.get_row_at_index(0)) list_.remove(*row);
  labels_.clear();
  clearing_ = false;
}

void DirectoryListBox::MakeCurrent(int index) {
  Gtk::ListBoxRow* row = list_.get_row_at_index(index);
  if (row == nullptr) return;
  if (row == list_.get_selected_row()) {
    // Selecting the current row again raises nothing in GTK; the program's
    // request must still run the selection handler.
    if (on_selected_) on_selected_(index);
    return;
  }
  list_.select_row(*row);
}

void DirectoryListBox::OnRowSelected(Gtk::ListBoxRow* row) {
  if (clearing_ || row == nullptr) return;
  if (on_selected_) on_selected_(row->get_index());
}

void DirectoryListBox::OnRowActivated(Gtk::ListBoxRow* row) {
  const bool again = pressed_on_current_;
  pressed_on_current_ = false;
  if (again && row != nullptr && on_selected_) on_selected_(row->get_index());
}

}  // namespace quillorn
