/*
 * Keeps the entries in two parallel lists, raw bytes in labels_ and display text in shown_, where
 * an index means the same entry, and lets GTK ask for rows through the setup, bind and unbind
 * handlers. A changed selection reaches on_selected_ through OnSelectionChanged; a click or
 * MakeCurrent on the entry already current calls it directly, because GTK reports no change then.
 * Clear, Replace and Remove set quiet_ while they edit, so that selection shifts they cause stay
 * silent. Delete and the context menu ask removable_ and then call on_remove_, which has to take
 * the entry out.
 */
#include "directories/directory_list_box.h"

#include <utility>

#include <gdk/gdkkeysyms.h>
#include <giomm/menu.h>
#include <giomm/simpleactiongroup.h>
#include <glib/gi18n.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/root.h>
#include <gtkmm/signallistitemfactory.h>
#include <gtkmm/stringobject.h>

#include "base/display_text.h"
#include "directories/directory_navigator.h"
#include "widgets/accessible_label.h"
#include "widgets/type_ahead_keys.h"

namespace quillorn {

namespace {
// Makes one text per label in the same order, so that a splice into shown_ keeps its indices equal
// to those of labels_.
std::vector<Glib::ustring> ShownTexts(std::vector<std::string>::const_iterator first,
                                      std::vector<std::string>::const_iterator last) {
  std::vector<Glib::ustring> texts;
  texts.reserve(static_cast<size_t>(last - first));
  for (; first != last; ++first) texts.emplace_back(DisplayLine(*first));
  return texts;
}
}  // namespace

DirectoryListBox::DirectoryListBox()
    : shown_(Gtk::StringList::create({})), selection_(Gtk::SingleSelection::create(shown_)) {
  set_name("directory-list");
  add_css_class("directory-list");
  set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::AUTOMATIC);
  set_has_frame(true);

  // Nothing is current until the program or the user makes an entry so, and
  // the user cannot make none current.
  selection_->set_autoselect(false);
  selection_->set_can_unselect(false);
  selection_->signal_selection_changed().connect([this](guint, guint) { OnSelectionChanged(); });

  auto factory = Gtk::SignalListItemFactory::create();
  factory->signal_setup().connect(sigc::mem_fun(*this, &DirectoryListBox::SetUpRow));
  factory->signal_bind().connect(sigc::mem_fun(*this, &DirectoryListBox::BindRow));
  factory->signal_unbind().connect(sigc::mem_fun(*this, &DirectoryListBox::UnbindRow));
  view_.set_factory(factory);
  view_.set_model(selection_);
  SetAccessibleLabel(view_, _("Directories"));
  auto keys = Gtk::EventControllerKey::create();
  keys->signal_key_pressed().connect(
      [this](guint keyval, guint, Gdk::ModifierType state) { return OnKeyPressed(keyval, state); },
      false);
  view_.add_controller(keys);
  // Typed letters are matched against the raw bytes in labels_, not the shortened text on screen,
  // and a match goes through MakeCurrent, so it runs the selection handler.
  typing_keys_ = AddTypeAhead(view_, {[this] { return Count(); }, [this] { return Current(); },
                                      [this](int index) { return labels_.at(index); },
                                      [this](int index) { MakeCurrent(index); }});
  set_child(view_);

  auto entry_actions = Gio::SimpleActionGroup::create();
  remove_action_ = entry_actions->add_action("remove", [this] {
    // The entry was noted when the menu opened. It is used up here, so one opening removes at most
    // one entry, and its range is checked again because the list may have shrunk meanwhile.
    const int entry = std::exchange(menu_entry_, -1);
    if (entry >= 0 && entry < Count() && removable_ && removable_(entry) && on_remove_) {
      on_remove_(entry);
    }
  });
  insert_action_group("entry", entry_actions);
  auto menu = Gio::Menu::create();
  menu->append(_("Remove"), "entry.remove");
  entry_menu_.set_menu_model(menu);
  entry_menu_.set_has_arrow(false);
  entry_menu_.set_halign(Gtk::Align::START);
  entry_menu_.set_parent(*this);
  // The menu gives the focus back to the entry it was opened on from the
  // keyboard (GTK would give it to the list as a whole).
  entry_menu_.signal_closed().connect([this] {
    // The flag is cleared as it is read, so a menu opened later by mouse does not move the focus
    // when it closes.
    if (std::exchange(menu_from_keys_, false)) FocusEntry(menu_focus_entry_);
  });
}

// The menu was attached with set_parent and is not the scrolled window's own child, so it has to
// be detached by hand before this widget is destroyed.
DirectoryListBox::~DirectoryListBox() { entry_menu_.unparent(); }

int DirectoryListBox::Current() const {
  const guint selected = selection_->get_selected();
  return selected == GTK_INVALID_LIST_POSITION ? -1 : static_cast<int>(selected);
}

void DirectoryListBox::Append(const std::string& label) {
  labels_.push_back(label);
  shown_->append(DisplayLine(label));
}

void DirectoryListBox::AppendAll(std::vector<std::string> labels) {
  // One change for the whole batch: the view updates once, not per entry.
  shown_->splice(shown_->get_n_items(), 0, ShownTexts(labels.begin(), labels.end()));
  labels_.insert(labels_.end(), std::make_move_iterator(labels.begin()),
                 std::make_move_iterator(labels.end()));
}

void DirectoryListBox::Clear() {
  // While quiet_ is set, OnSelectionChanged ignores what the model reports, so emptying the list
  // opens no directory.
  quiet_ = true;
  selection_->set_selected(GTK_INVALID_LIST_POSITION);
  shown_->splice(0, shown_->get_n_items(), {});
  labels_.clear();
  quiet_ = false;
}

void DirectoryListBox::Replace(std::vector<std::string> labels) {
  // Counts the leading entries that stay. Going from a, b, c to a, b, d, e gives 2, so the splice
  // takes out one entry at index 2 and puts in two.
  size_t same = 0;
  while (same < labels.size() && same < labels_.size() && labels[same] == labels_[same]) ++same;
  if (same == labels.size() && same == labels_.size()) return;
  const int current = Current();
  // The texts have to be made before the labels are moved into labels_ below.
  const std::vector<Glib::ustring> texts = ShownTexts(labels.begin() + same, labels.end());
  const size_t removed = labels_.size() - same;
  // The labels first: rows bound during the splice read them.
  labels_ = std::move(labels);
  quiet_ = true;
  shown_->splice(static_cast<guint>(same), static_cast<guint>(removed), texts);
  // The splice can drop or shift the selection when the current entry was among those replaced, so
  // it is put back by index. If the new list is too short for that index, nothing is restored.
  if (current >= 0 && current < Count() && Current() != current) {
    selection_->set_selected(static_cast<guint>(current));
  }
  quiet_ = false;
}

void DirectoryListBox::MakeCurrent(int index) {
  if (index < 0 || index >= Count()) return;
  ScrollIntoView(index);
  if (index == Current()) {
    // Selecting the current entry again changes nothing in GTK; the
    // program's request must still run the selection handler.
    if (on_selected_) on_selected_(index);
    return;
  }
  // The change signal runs OnSelectionChanged, and with it the selection handler, before this call
  // returns.
  selection_->set_selected(static_cast<guint>(index));
}

void DirectoryListBox::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  // Focus and current index are read before anything changes, since taking the row out can alter
  // both.
  const Gtk::Root* root = get_root();
  const Gtk::Widget* focus = root != nullptr ? root->get_focus() : nullptr;
  const bool focused = focus != nullptr && (focus == &view_ || focus->is_ancestor(view_));
  const int current = Current();
  labels_.erase(labels_.begin() + index);
  quiet_ = true;
  shown_->remove(static_cast<guint>(index));
  // Count() is already the new length, because labels_ was shortened above. With entry 5 current,
  // removing entry 2 gives 4; GTK may have moved the selection there itself, hence the comparison
  // before setting it.
  const int place = PlaceAfterRemoval(current, index, Count());
  if (place >= 0 && Current() != place) selection_->set_selected(static_cast<guint>(place));
  quiet_ = false;
  // The row that had the focus shows another entry now, or none.
  if (focused) FocusEntry(Current());
}

void DirectoryListBox::FocusEntry(int index) {
  // The focus belongs to the item widget that GTK wraps around each row, so the row's parent is
  // asked to take it and not the row.
  if (DirectoryRow* row = RowShowing(index); row != nullptr && row->get_parent() != nullptr) {
    row->get_parent()->grab_focus();
  } else {
    view_.grab_focus();
  }
}

int DirectoryListBox::FocusedEntry() {
  // The view's focus child is GTK's item widget, and the row is that widget's first child. Without
  // a focused row that shows an entry, the current entry is used, which may be -1.
  if (GtkWidget* item = gtk_widget_get_focus_child(GTK_WIDGET(view_.gobj()))) {
    if (auto* row = dynamic_cast<DirectoryRow*>(Glib::wrap(gtk_widget_get_first_child(item)))) {
      if (row->index() >= 0) return row->index();
    }
  }
  return Current();
}

bool DirectoryListBox::OnKeyPressed(guint keyval, Gdk::ModifierType state) {
  // Only these modifiers count, so Caps Lock does not stop Delete or the Menu key from working.
  const auto mods = state & (Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::ALT_MASK |
                             Gdk::ModifierType::SHIFT_MASK | Gdk::ModifierType::SUPER_MASK |
                             Gdk::ModifierType::META_MASK);
  const bool plain = mods == Gdk::ModifierType{};
  switch (keyval) {
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: {
      if (!plain) return false;
      const int entry = FocusedEntry();
      if (entry >= 0 && removable_ && removable_(entry) && on_remove_) on_remove_(entry);
      // The key is consumed even when the entry may not be removed or there is none.
      return true;
    }
    case GDK_KEY_Menu:
      if (!plain) return false;
      break;
    case GDK_KEY_F10:
      if (mods != Gdk::ModifierType::SHIFT_MASK) return false;
      break;
    default:
      return false;
  }
  const int entry = FocusedEntry();
  if (entry < 0) return true;
  ShowEntryMenu(entry, std::nullopt);
  // These two have to be set after ShowEntryMenu, which resets menu_from_keys_ to false.
  menu_from_keys_ = true;
  menu_focus_entry_ = entry;
  return true;
}

void DirectoryListBox::ShowEntryMenu(int index, std::optional<std::pair<double, double>> at) {
  menu_entry_ = index;
  menu_from_keys_ = false;
  // One action serves the menus of all entries, so it is switched on or off for this entry at each
  // opening.
  remove_action_->set_enabled(removable_ && removable_(index));
  // This small area at the widget's corner remains when no point was given and the entry has no
  // row to point to.
  Gdk::Rectangle place(0, 0, 1, 1);
  if (at) {
    place = Gdk::Rectangle(static_cast<int>(at->first), static_cast<int>(at->second), 1, 1);
  } else if (DirectoryRow* row = RowShowing(index)) {
    double x = 0, y = 0;
    if (row->translate_coordinates(*this, 0, 0, x, y)) {
      place = Gdk::Rectangle(static_cast<int>(x), static_cast<int>(y), row->get_width(),
                             row->get_height());
    }
  }
  entry_menu_.set_pointing_to(place);
  entry_menu_.popup();
}

void DirectoryListBox::ScrollIntoView(int index) {
  const auto scroll = [this](int entry) {
    view_.activate_action("list.scroll-to-item",
                          Glib::Variant<guint32>::create(static_cast<guint32>(entry)));
  };
  scroll(index);
  // Entries added since the list was last laid out have no place yet, and
  // the scroll above may miss them: scroll once more in the frame after the
  // next one, when the list has been laid out with them.
  scroll_again_ = index;
  // A callback still waiting will read the newest scroll_again_, so several requests in a row
  // share one second scroll, to the last entry asked for.
  if (scroll_tick_ != 0) return;
  int frames = 0;
  scroll_tick_ = view_.add_tick_callback([this, scroll, frames](const auto&) mutable {
    // The first call only counts and stays registered; the second scrolls and returns false, which
    // removes the callback.
    if (++frames < 2) return true;
    scroll_tick_ = 0;
    // Entries may have been removed since the request.
    if (scroll_again_ < Count()) scroll(scroll_again_);
    return false;
  });
}

std::vector<DirectoryRow*> DirectoryListBox::Rows() {
  std::vector<DirectoryRow*> rows;
  for (Gtk::Widget* item = view_.get_first_child(); item != nullptr;
       item = item->get_next_sibling()) {
    // Children of the view are GTK's item widgets; one that does not hold a DirectoryRow is
    // skipped.
    if (auto* row = dynamic_cast<DirectoryRow*>(item->get_first_child())) rows.push_back(row);
  }
  return rows;
}

DirectoryRow* DirectoryListBox::RowShowing(int index) {
  for (DirectoryRow* row : Rows()) {
    if (row->index() == index) return row;
  }
  return nullptr;
}

RowMarks DirectoryListBox::MarksOf(int index) const {
  RowMarks marks;
  // A source that was never set leaves its mark at the default.
  if (mark_source_) marks.submitted = mark_source_(index);
  if (listing_source_) marks.listing = listing_source_(index);
  if (warning_source_) marks.warning = warning_source_(index);
  return marks;
}

void DirectoryListBox::SetUpRow(const Glib::RefPtr<Gtk::ListItem>& item) {
  auto* row = Gtk::make_managed<DirectoryRow>();
  // A click on the entry that is already current selects nothing new, yet it
  // must open the directory again: note at the press whether it hit the
  // current entry, and act when the click ends. The row hears the press
  // before the list does.
  auto click = Gtk::GestureClick::create();
  click->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  // GTK reuses a row for different entries, so the handlers ask the row for its index at the time
  // of the click instead of capturing one at setup.
  click->signal_pressed().connect([this, row](int, double, double) {
    pressed_on_current_ = row->index() >= 0 && row->index() == Current();
  });
  click->signal_released().connect([this, row](int, double, double) {
    const bool again = pressed_on_current_;
    pressed_on_current_ = false;
    // The entry must still be current at the release. If the press hit another entry, the
    // selection change has already run the handler, and calling it here would open the directory
    // twice.
    if (again && row->index() == Current() && on_selected_) on_selected_(row->index());
  });
  row->add_controller(click);
  // A right click opens the entry's context menu where it was clicked.
  auto menu_click = Gtk::GestureClick::create();
  menu_click->set_button(GDK_BUTTON_SECONDARY);
  menu_click->signal_pressed().connect([this, row](int, double x, double y) {
    double at_x = 0, at_y = 0;
    // The click is given in the row's coordinates, but the menu's parent is this widget, so the
    // point is converted first.
    if (row->index() >= 0 && row->translate_coordinates(*this, x, y, at_x, at_y)) {
      ShowEntryMenu(row->index(), std::make_pair(at_x, at_y));
    }
  });
  row->add_controller(menu_click);
  item->set_child(*row);
}

void DirectoryListBox::BindRow(const Glib::RefPtr<Gtk::ListItem>& item) {
  auto* row = dynamic_cast<DirectoryRow*>(item->get_child());
  auto text = std::dynamic_pointer_cast<Gtk::StringObject>(item->get_item());
  if (row == nullptr || !text) return;
  const int index = static_cast<int>(item->get_position());
  row->Show(index, text->get_string());
  // Marks are fetched at each binding, so an entry scrolled into view later gets the latest ones;
  // RefreshMarks covers rows already bound.
  row->SetMarks(MarksOf(index));
}

void DirectoryListBox::RefreshMarks() {
  for (DirectoryRow* row : Rows()) {
    if (row->index() >= 0) row->SetMarks(MarksOf(row->index()));
  }
}

void DirectoryListBox::UnbindRow(const Glib::RefPtr<Gtk::ListItem>& item) {
  if (auto* row = dynamic_cast<DirectoryRow*>(item->get_child())) row->Forget();
}

void DirectoryListBox::OnSelectionChanged() {
  // The signal's arguments only tell which range changed, so the current entry is read from the
  // model.
  const int current = Current();
  if (quiet_ || current < 0) return;
  if (on_selected_) on_selected_(current);
}

}  // namespace quillorn
