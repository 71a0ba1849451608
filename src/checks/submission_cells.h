// The submissions window's rows and cells: an item holds one row
// (submission_rows.h) and its rank in each column's order; a cell shows one
// column of the item bound to it and follows the item's changes. The
// listing page and the note are edited in place, in a frameless entry: an
// edit is handed on when Enter is pressed or the focus leaves it; Escape puts
// the value back.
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

class SubmissionCell;

class SubmissionItem : public Glib::Object {
 public:
  static Glib::RefPtr<SubmissionItem> create(SubmissionRow row);

  SubmissionRow row;
  // What the row tells besides its state: why there was no answer, or that
  // its profile no longer exists.
  std::string detail;
  // The row's place in each column's ascending order.
  std::array<unsigned, kSubmissionColumnCount> rank{};
  // The cells of its editors while the row is in view.
  SubmissionCell* page_cell = nullptr;
  SubmissionCell* note_cell = nullptr;
  // The row or its detail changed: the cells bound to it show it again.
  sigc::signal<void()> changed;

 protected:
  explicit SubmissionItem(SubmissionRow row);
};

class SubmissionCell : public Gtk::Box {
 public:
  using Commit =
      std::function<void(SubmissionItem& item, SubmissionColumn column, const std::string& text)>;
  // A cell of window column `column` (ColumnIndex); `commit` takes the
  // committed edits of the listing page and note cells.
  SubmissionCell(std::size_t column, Commit commit);

  void Bind(const Glib::RefPtr<SubmissionItem>& item);
  void Unbind();
  // The editor of a listing page or note cell, else null.
  Gtk::Entry* editor() { return editable() ? &editor_ : nullptr; }

 private:
  bool editable() const;
  void Show();
  // Hands an edit on, if the text differs from the value.
  void Finish();
  // The value the cell shows of the item's row.
  std::string Value() const;

  std::size_t column_;
  Commit commit_;
  Glib::RefPtr<SubmissionItem> item_;
  sigc::connection item_changed_;
  Gtk::DrawingArea mark_;  // the listing's mark (listing column)
  Gtk::Label label_;
  Gtk::Entry editor_;
  bool editing_ = false;  // the editor has the focus
};

}  // namespace quillorn
