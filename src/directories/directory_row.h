// One row of the directory list: the entry's label, cut at the row's end, and
// beside it a check mark when the active profile was submitted to the entry's
// directory, or the listing mark in its place when a verification found the
// listing (or lost it), and the warning mark of the entry's latest check. The
// list makes rows only for the entries near its visible part and gives each
// row another entry as it scrolls.
#pragma once

#include <optional>
#include <string>

#include <glibmm/ustring.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include "directories/listing_mark.h"

namespace quillorn {

// What the marks of a row tell.
struct RowMarks {
  // The date of the active profile's latest submission to the directory.
  std::optional<std::string> submitted;
  ListingMark listing;
  // The words of the latest check when it found no form to fill ("No answer
  // on 2026-12-17: connection refused"); empty for none.
  std::string warning;

  bool operator==(const RowMarks&) const = default;
};

class DirectoryRow : public Gtk::Box {
 public:
  DirectoryRow();

  // Shows entry `index`, whose label reads `text` (valid UTF-8).
  void Show(int index, const Glib::ustring& text);
  // The marks, all at once, with the tooltip and the accessible descriptions
  // of the row and of the entry: "Submitted on `date`" beside the check mark,
  // or the listing mark's words (ListingMarkText) in their place, then the
  // warning's words; no mark and no words for what `marks` leaves out.
  void SetMarks(const RowMarks& marks);
  bool warned() const { return warning_.get_visible(); }
  // The listing mark shown.
  ListingMarkKind listing() const { return marks_.listing.kind; }
  // The row shows no entry until it is given another.
  void Forget();

  // The entry shown, or -1.
  int index() const { return index_; }
  Gtk::Label& label() { return label_; }
  // The check mark of a sent form shown (not where a listing mark stands).
  bool marked() const { return mark_.get_visible(); }

 private:
  Gtk::Label label_;
  Gtk::DrawingArea mark_;  // a drawing: it has no accessible name of its own
  int index_ = -1;
  Gtk::DrawingArea warning_;
  Gtk::DrawingArea listing_;
  RowMarks marks_;
  // What the tooltip and the descriptions say: the submission's or the
  // listing's words, then the check's; empty without a mark.
  std::string said_;
};

}  // namespace quillorn
