/*
 * Shows the profile names as rows and keeps them in step with a sorted name list: row i stands for
 * entry i, so both are changed together. The list box gets no sort function here; the name list
 * decides each index. Selecting also scrolls, in steps: Select() sets a flag and asks for a
 * layout, the layout queues an idle call, and that call moves the view.
 */
#include "profiles/profile_list_box.h"

#include <glib/gi18n.h>
#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>

#include "base/display_text.h"
#include "widgets/accessible_label.h"
#include "widgets/type_ahead_keys.h"

namespace quillorn {

ProfileListBox::ProfileListBox() {
  set_name("profile-list");
  add_css_class("profile-list");
  set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
  set_has_frame(true);
  // The user can select another entry but cannot clear the selection.
  list_.set_selection_mode(Gtk::SelectionMode::BROWSE);
  SetAccessibleLabel(list_, _("Select An Item"));
  typing_keys_ = AddTypeAhead(list_, {[this] { return Count(); }, [this] { return Selected(); },
                                      [this](int index) { return Text(index); },
                                      [this](int index) {
                                        Select(index);
                                        if (Gtk::ListBoxRow* row = list_.get_row_at_index(index)) {
                                          row->grab_focus();
                                        }
                                      }});
  set_child(list_);
}

int ProfileListBox::Selected() const {
  const Gtk::ListBoxRow* row = list_.get_selected_row();
  return row == nullptr ? -1 : row->get_index();
}

void ProfileListBox::Select(int index) {
  Gtk::ListBoxRow* row = list_.get_row_at_index(index);
  if (row == nullptr) return;
  list_.select_row(*row);
  // The row's place is known only after the next layout.
  scroll_pending_ = true;
  queue_allocate();
}

int ProfileListBox::Add(const std::string& name) {
  const int index = names_.Add(name);
  auto* text = Gtk::make_managed<Gtk::Label>(DisplayText(name));
  text->set_xalign(0.0f);
  text->set_ellipsize(Pango::EllipsizeMode::END);
  // insert() wraps the label in a row of its own, so the label's parent is the row that gets the
  // accessible name.
  list_.insert(*text, index);
  // Screen readers name the row by the profile's title, as it reads.
  if (Gtk::Widget* row = text->get_parent()) SetAccessibleLabel(*row, text->get_text().c_str());
  return index;
}

void ProfileListBox::Remove(int index) {
  // Looking the row up first leaves rows and names both untouched for an index out of range.
  Gtk::ListBoxRow* row = list_.get_row_at_index(index);
  if (row == nullptr) return;
  list_.remove(*row);
  names_.Remove(index);
}

void ProfileListBox::size_allocate_vfunc(int width, int height, int baseline) {
  Gtk::ScrolledWindow::size_allocate_vfunc(width, height, baseline);
  if (!scroll_pending_) return;
  // Cleared here, so several Select() calls before one layout scroll once, to the entry selected
  // last.
  scroll_pending_ = false;
  // Moving the view while it is being laid out would lay it out again at once.
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &ProfileListBox::ScrollToSelected));
}

void ProfileListBox::ScrollToSelected() {
  const Gtk::ListBoxRow* row = list_.get_selected_row();
  if (row == nullptr) return;
  const Gtk::Allocation place = row->get_allocation();
  // The view moves only as far as needed: with a page 212 high at 0, a row from 200 to 220 moves
  // it to 8, and a row already in view moves nothing.
  get_vadjustment()->clamp_page(place.get_y(), place.get_y() + place.get_height());
}

}  // namespace quillorn
