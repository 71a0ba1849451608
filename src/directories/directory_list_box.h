// The main window's list of directories: the labels, in the order added. The
// list keeps every entry's bytes; rows are made only for the entries near its
// visible part, so a long list costs no more to show than a short one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <giomm/simpleaction.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/listitem.h>
#include <gtkmm/listview.h>
#include <gtkmm/popovermenu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/singleselection.h>
#include <gtkmm/stringlist.h>

#include "directories/directory_list_view.h"
#include "directories/directory_row.h"

namespace quillorn {

class DirectoryListBox : public Gtk::ScrolledWindow, public DirectoryListView {
 public:
  DirectoryListBox();
  ~DirectoryListBox() override;

  // Runs on every selection event: a click (also on the entry already
  // current), the keyboard, or MakeCurrent.
  void set_on_selected(std::function<void(int)> handler) { on_selected_ = std::move(handler); }
  // Tells, for entry `index`, the date of the latest submission of the active
  // profile to its directory, if any: the row shows a check mark then.
  void set_mark_source(std::function<std::optional<std::string>(int index)> source) {
    mark_source_ = std::move(source);
  }
  // Tells, for entry `index`, the words of its latest check when that found
  // no form to fill ("" otherwise): the row shows a warning mark then.
  void set_warning_source(std::function<std::string(int index)> source) {
    warning_source_ = std::move(source);
  }
  // Tells, for entry `index`, what the latest verification of the listing of
  // the active profile on its directory found: the row shows the listing
  // mark in place of the check mark then.
  void set_listing_source(std::function<ListingMark(int index)> source) {
    listing_source_ = std::move(source);
  }
  // Asks the mark, listing and warning sources again for every row shown.
  void RefreshMarks();
  // Runs when the user asks to remove entry `index`: Delete on the entry with
  // the keyboard's focus, or "Remove" in an entry's context menu (a right
  // click, the Menu key or Shift+F10). Only for entries `removable` allows;
  // for the others Delete does nothing and "Remove" cannot be chosen.
  void set_on_remove(std::function<void(int index)> handler,
                     std::function<bool(int index)> removable) {
    on_remove_ = std::move(handler);
    removable_ = std::move(removable);
  }

  int Count() const override { return static_cast<int>(labels_.size()); }
  std::string Text(int index) const override { return labels_.at(index); }
  int Current() const override;
  void Append(const std::string& label) override;
  void AppendAll(std::vector<std::string> labels) override;
  void Clear() override;
  // Makes the list hold `labels`, replacing the entries from the first that
  // differs on; those before it keep their rows, and the list its scroll
  // position while the entries in view are among them (as when lines were
  // added at the end). The entry at the current place stays current while
  // the list still reaches it, and the selection event is not raised.
  void Replace(std::vector<std::string> labels);
  // Also scrolls the entry into view.
  void MakeCurrent(int index) override;
  // Takes entry `index` out, and the list keeps its place: the scroll
  // position stays, an entry behind it that was current stays current, and
  // when it was current itself the entry now in its place (the one before it
  // at the end) becomes current; the selection event is not raised. When the
  // keyboard's focus was in the list, it goes to the current entry.
  void Remove(int index);

  Gtk::ListView& list_view() { return view_; }
  // Hears letters typed while the list has the focus: the entry whose label
  // starts with them becomes current, as a click on it makes it.
  Glib::RefPtr<Gtk::EventControllerKey> typing_keys() { return typing_keys_; }
  // The row that shows entry `index`, or null while the entry is far from
  // the visible part and has no row.
  DirectoryRow* RowShowing(int index);
  // The context menu of an entry, while it is open.
  Gtk::PopoverMenu& entry_menu() { return entry_menu_; }

 private:
  void SetUpRow(const Glib::RefPtr<Gtk::ListItem>& item);
  void BindRow(const Glib::RefPtr<Gtk::ListItem>& item);
  void UnbindRow(const Glib::RefPtr<Gtk::ListItem>& item);
  void OnSelectionChanged();
  // Delete, the Menu key and Shift+F10 on the entry with the focus.
  bool OnKeyPressed(guint keyval, Gdk::ModifierType state);
  // The entry whose row has the keyboard's focus, else the current one.
  int FocusedEntry();
  // Gives the keyboard's focus to entry `index`'s row, or to the list when
  // the entry has none.
  void FocusEntry(int index);
  // Opens entry `index`'s context menu at the point (`x`, `y`) of this
  // widget, or below the entry's row without one.
  void ShowEntryMenu(int index, std::optional<std::pair<double, double>> at);
  void ScrollIntoView(int index);
  // The rows the list has made, each showing an entry or none.
  std::vector<DirectoryRow*> Rows();
  // What the sources tell for entry `index`.
  RowMarks MarksOf(int index) const;

  std::vector<std::string> labels_;      // the bytes of each entry, as read
  Glib::RefPtr<Gtk::StringList> shown_;  // what each entry shows: valid UTF-8, cut
  Glib::RefPtr<Gtk::SingleSelection> selection_;
  Gtk::ListView view_;
  Glib::RefPtr<Gtk::EventControllerKey> typing_keys_;
  std::function<void(int)> on_selected_;
  std::function<std::optional<std::string>(int)> mark_source_;
  std::function<std::string(int)> warning_source_;
  std::function<ListingMark(int)> listing_source_;
  std::function<void(int)> on_remove_;
  std::function<bool(int)> removable_;
  Gtk::PopoverMenu entry_menu_;
  Glib::RefPtr<Gio::SimpleAction> remove_action_;
  int menu_entry_ = -1;          // the entry whose context menu is open
  bool menu_from_keys_ = false;  // the menu was opened from the keyboard
  int menu_focus_entry_ = -1;    // the entry that then had the focus
  bool quiet_ = false;           // the program changes the list: no selection event
  bool pressed_on_current_ = false;
  int scroll_again_ = 0;  // the entry to scroll to once the list is laid out
  guint scroll_tick_ = 0;
};

}  // namespace quillorn
