// One row of the directory list: the entry's label, cut at the row's end, and
// a check mark beside it when the active profile was submitted to the entry's
// directory. The list makes rows only for the entries near its visible part
// and gives each row another entry as it scrolls.
#pragma once

#include <optional>
#include <string>

#include <glibmm/ustring.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

namespace quillorn {

class DirectoryRow : public Gtk::Box {
 public:
  DirectoryRow();

  // Shows entry `index`, whose label reads `text` (valid UTF-8).
  void Show(int index, const Glib::ustring& text);
  // The check mark, with the tooltip and the accessible descriptions of the
  // row and of the entry "Submitted on `date`"; without a date, no mark, and
  // no such words in the tooltip and the descriptions.
  void Mark(const std::optional<std::string>& date);
  // The warning mark, with `text` ("No answer on 2026-12-17: connection
  // refused") in the tooltip and the accessible description, after the
  // submitted one where both apply; none for an empty text.
  void Warn(const std::string& text);
  bool warned() const { return warning_.get_visible(); }
  // The row shows no entry until it is given another.
  void Forget();

  // The entry shown, or -1.
  int index() const { return index_; }
  Gtk::Label& label() { return label_; }
  bool marked() const { return mark_.get_visible(); }

 private:
  Gtk::Label label_;
  Gtk::DrawingArea mark_;  // a drawing: it has no accessible name of its own
  int index_ = -1;
  // What the tooltip and the descriptions say: the submission's words, then
  // the check's.
  void Describe();
  Gtk::DrawingArea warning_;
  std::string submitted_said_;
  std::string warning_said_;
  std::string said_;  // the descriptions and the tooltip; empty without a mark
};

}  // namespace quillorn
