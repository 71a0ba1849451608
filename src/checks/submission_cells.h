// The submissions window's rows and cells: an item holds one row
// (submission_rows.h) and its rank in each column's order; a cell shows one
// column of the item bound to it and follows the item's changes. The table
// makes cells for up to a few hundred rows at once, so a cell is as few
// widgets as its column needs: a label; the listing's mark and a label; or,
// for the listing page and the note, a label that turns into an entry while
// it is edited (a click, or Enter, F2 or Space on the focused label). An edit
// is handed on when Enter is pressed or the focus leaves the entry; Escape
// puts the value back.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include <glibmm/object.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "checks/submission_rows.h"

namespace quillorn {

// The window's columns: the profile's (shown with all profiles'), then
// SubmissionColumn's in its order.
inline constexpr std::size_t kSubmissionColumnCount = 7;
inline constexpr std::size_t kProfileColumn = 0;
inline constexpr std::size_t ColumnIndex(SubmissionColumn column) {
  return static_cast<std::size_t>(column) + 1;
}

class EditCell;

class SubmissionItem : public Glib::Object {
 public:
  static Glib::RefPtr<SubmissionItem> create(SubmissionRow row);

  SubmissionRow row;
  // What the row tells besides its state: why there was no answer, or that
  // its profile no longer exists.
  std::string detail;
  // The row's place in each column's ascending order.
  std::array<unsigned, kSubmissionColumnCount> rank{};
  // The cells of its listing page and note while the row is in view.
  EditCell* page_cell = nullptr;
  EditCell* note_cell = nullptr;
  // The row or its detail changed: the cells bound to it show it again.
  sigc::signal<void()> changed;

 protected:
  explicit SubmissionItem(SubmissionRow row);
};

// What a cell of any column does; the widget is the cell's own.
class SubmissionCell {
 public:
  using Commit =
      std::function<void(SubmissionItem& item, SubmissionColumn column, const std::string& text)>;
  // A new cell of window column `column` (ColumnIndex), managed by its
  // parent; `commit` takes the edits of the listing page and note cells.
  static Gtk::Widget* Make(std::size_t column, Commit commit);
  static SubmissionCell* Of(Gtk::Widget* widget) { return dynamic_cast<SubmissionCell*>(widget); }

  virtual ~SubmissionCell() = default;
  void Bind(const Glib::RefPtr<SubmissionItem>& item);
  void Unbind();

 protected:
  explicit SubmissionCell(std::size_t column) : column_(column) {}
  // Shows the item's value.
  virtual void Show() = 0;
  virtual void OnBind() {}
  virtual void OnUnbind() {}
  // The value the cell shows of the item's row.
  std::string Value() const;

  std::size_t column_;
  Glib::RefPtr<SubmissionItem> item_;

 private:
  sigc::connection item_changed_;
};

// The listing page or the note: a label, an entry while edited.
class EditCell : public Gtk::Box, public SubmissionCell {
 public:
  EditCell(std::size_t column, Commit commit);
  // Starts an edit (as a click does) and gives its entry; null without a row.
  Gtk::Entry* StartEditing();
  bool editing() const { return editor_ != nullptr && editor_->get_visible(); }

 private:
  void Show() override;
  void OnBind() override;
  void OnUnbind() override;
  // Ends the edit, handing it on with `keep` when the text differs.
  void Finish(bool keep);

  Commit commit_;
  Gtk::Label label_;
  Gtk::Entry* editor_ = nullptr;  // made at the first edit
};

}  // namespace quillorn
