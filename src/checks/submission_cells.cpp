/*
 * Builds the cells of the submissions table and keeps a cell in step with the item bound to it.
 * Make picks the widget class by column. Bind stores the item, lets the subclass register,
 * connects to the item's changed signal and shows the value; Unbind undoes these steps in reverse.
 * Value turns the row into text for the cell classes, so that their Show overrides just decide how
 * it looks. Edits go the other way: EditCell swaps its label for an entry, and Finish hands a
 * differing text to the commit callback before the label is shown again.
 */
#include "checks/submission_cells.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/tooltip.h>

#include "base/display_text.h"
#include "directories/listing_mark.h"
#include "widgets/accessible_label.h"

namespace quillorn {

namespace {

constexpr std::size_t kListingColumn = ColumnIndex(SubmissionColumn::kListing);
constexpr std::size_t kPageColumn = ColumnIndex(SubmissionColumn::kListingPage);
constexpr std::size_t kNoteColumn = ColumnIndex(SubmissionColumn::kNote);

// Kinds other than listed and lost give kNone, on which ListingCell hides its mark.
ListingMarkKind MarkOf(const ListingState& state) {
  switch (state.kind) {
    case ListingKind::kListed:
      return ListingMarkKind::kListed;
    case ListingKind::kLost:
      return ListingMarkKind::kLost;
    default:
      return ListingMarkKind::kNone;
  }
}

// Ellipsizing lets the label be narrower than its text, so a long value is cut with dots in a
// column of fixed width.
void SetUpLabel(Gtk::Label& label) {
  label.set_xalign(0);
  label.set_hexpand(true);
  label.set_ellipsize(Pango::EllipsizeMode::END);
}

// Directory, Sent, Verified, Profile: a label.
class TextCell : public Gtk::Label, public SubmissionCell {
 public:
  explicit TextCell(std::size_t column) : SubmissionCell(column) {
    SetUpLabel(*this);
    if (column_ != ColumnIndex(SubmissionColumn::kDirectory)) return;
    // The directory's address, asked for only when the pointer rests on it:
    // setting a tooltip's text at each binding is dear.
    set_has_tooltip(true);
    signal_query_tooltip().connect(
        [this](int, int, bool, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
          // The item is looked up when the tooltip is asked for, so a reused cell tells the
          // address of its present row; without a row no tooltip appears.
          if (!item_) return false;
          tooltip->set_text(DisplayLine(item_->row.listing.address));
          return true;
        },
        false);
  }

 private:
  void Show() override {
    set_text(DisplayLine(Value()));
    if (column_ != ColumnIndex(SubmissionColumn::kDirectory)) return;
    // Screen readers name the table's row (the parent of the cell holding
    // this label) by its directory, profile and date.
    Gtk::Widget* cell = get_parent();
    // Either parent may be missing while the label is not inside a table, so both are checked
    // before the row is named.
    if (Gtk::Widget* row = cell != nullptr ? cell->get_parent() : nullptr) {
      const SubmissionRow& shown = item_->row;
      SetAccessibleLabel(
          *row, Glib::ustring::compose(_("%1, %2, sent on %3"), DisplayLine(shown.label),
                                       DisplayLine(shown.listing.title), DisplayLine(shown.sent))
                    .c_str());
    }
  }
};

// The listing: its mark ("listed", "lost") and its words, "lost" in red.
class ListingCell : public Gtk::Box, public SubmissionCell {
 public:
  ListingCell() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 4), SubmissionCell(kListingColumn) {
    mark_.set_content_width(11);
    mark_.set_content_height(11);
    mark_.set_valign(Gtk::Align::CENTER);
    mark_.set_visible(false);
    // The colour is read from the label at each drawing, so the mark follows the theme and the
    // colour the lost class gives the words.
    mark_.set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
      if (item_) {
        DrawListingMark(cr, width, height, label_.get_style_context()->get_color(),
                        MarkOf(item_->row.listing.state));
      }
    });
    append(mark_);
    SetUpLabel(label_);
    append(label_);
  }

 private:
  void Show() override {
    label_.set_text(DisplayLine(Value()));
    const ListingMarkKind mark = MarkOf(item_->row.listing.state);
    mark_.set_visible(mark != ListingMarkKind::kNone);
    // A change from listed to lost leaves the mark visible, so the visibility alone would not
    // bring a new drawing.
    mark_.queue_draw();
    if (mark == ListingMarkKind::kLost) {
      label_.add_css_class("lost-listing");
    } else {
      // Cells are reused for other rows, so the class must come off again or a later row would
      // look lost.
      label_.remove_css_class("lost-listing");
    }
  }

  Gtk::DrawingArea mark_;
  Gtk::Label label_;
};

}  // namespace

Glib::RefPtr<SubmissionItem> SubmissionItem::create(SubmissionRow row) {
  // The pointer takes over the reference the new object starts with instead of adding one.
  return Glib::make_refptr_for_instance(new SubmissionItem(std::move(row)));
}

SubmissionItem::SubmissionItem(SubmissionRow row)
    : Glib::ObjectBase(typeid(SubmissionItem)), row(std::move(row)) {}

Gtk::Widget* SubmissionCell::Make(std::size_t column, Commit commit) {
  // These two columns are the ones that can be edited, so the commit callback goes no further than
  // EditCell.
  if (column == kPageColumn || column == kNoteColumn) {
    return Gtk::make_managed<EditCell>(column, std::move(commit));
  }
  if (column == kListingColumn) return Gtk::make_managed<ListingCell>();
  return Gtk::make_managed<TextCell>(column);
}

void SubmissionCell::Bind(const Glib::RefPtr<SubmissionItem>& item) {
  // Ends the earlier binding first: an edit still open is committed to the item it was made on,
  // and the old item can no longer redraw this cell.
  Unbind();
  item_ = item;
  if (!item_) return;
  OnBind();
  item_changed_ = item_->changed.connect([this] { Show(); });
  Show();
}

// Disconnecting comes first, so a commit made in OnUnbind does not call Show through the signal.
// The item is let go last, because OnUnbind still reads it and may commit to it.
void SubmissionCell::Unbind() {
  item_changed_.disconnect();
  if (item_) OnUnbind();
  item_.reset();
}

// Needs a bound item, as item_ is used without a check here.
std::string SubmissionCell::Value() const {
  const SubmissionRow& row = item_->row;
  switch (column_) {
    case kProfileColumn:
      return row.listing.title;
    case ColumnIndex(SubmissionColumn::kDirectory):
      return row.label;
    case ColumnIndex(SubmissionColumn::kSent):
      return row.sent;
    case kListingColumn: {
      std::string text = ShownListingText(row.listing.state);
      // The detail follows the state's words after a colon and a space; with an empty detail
      // neither is added.
      if (!item_->detail.empty()) text += ": " + ShownDetail(item_->detail);
      return text;
    }
    case ColumnIndex(SubmissionColumn::kVerified):
      return row.listing.verified;
    case kPageColumn:
      return row.listing.ListingPage();
    case kNoteColumn:
      return row.listing.note;
  }
  return {};
}

EditCell::EditCell(std::size_t column, Commit commit)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL), SubmissionCell(column), commit_(std::move(commit)) {
  SetUpLabel(label_);
  label_.set_focusable(true);
  SetAccessibleDescription(label_, column == kPageColumn ? _("Listing page; press Enter to edit")
                                                         : _("Note; press Enter to edit"));
  append(label_);
  auto click = Gtk::GestureClick::create();
  click->signal_released().connect([this](int, double, double) { StartEditing(); });
  label_.add_controller(click);
  auto keys = Gtk::EventControllerKey::create();
  keys->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType) {
        if (key != GDK_KEY_Return && key != GDK_KEY_KP_Enter && key != GDK_KEY_F2 &&
            key != GDK_KEY_space) {
          return false;
        }
        // Claims the key just when an edit began, so a cell without a row lets it pass on.
        return StartEditing() != nullptr;
      },
      false);
  label_.add_controller(keys);
}

// The entry is made once and then hidden and shown, so the many cells that are never edited carry
// just a label.
Gtk::Entry* EditCell::StartEditing() {
  if (!item_) return nullptr;
  if (editor_ == nullptr) {
    editor_ = Gtk::make_managed<Gtk::Entry>();
    editor_->set_hexpand(true);
    editor_->set_has_frame(false);
    SetAccessibleLabel(*editor_, column_ == kPageColumn ? _("Listing page") : _("Note"));
    editor_->signal_activate().connect([this] { Finish(true); });
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_leave().connect([this] { Finish(true); });
    editor_->add_controller(focus);
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect(
        [this](guint key, guint, Gdk::ModifierType) {
          if (key != GDK_KEY_Escape) return false;
          Finish(false);
          return true;
        },
        false);
    editor_->add_controller(keys);
    append(*editor_);
  }
  // A second call during an edit must not overwrite what was typed; it just takes the focus back
  // to the entry.
  if (!editing()) {
    editor_->set_text(DisplayLine(Value()));
    label_.set_visible(false);
    editor_->set_visible(true);
  }
  editor_->grab_focus();
  return editor_;
}

void EditCell::Finish(bool keep) {
  // Does nothing unless the entry is showing, so a focus loss or an unbinding that comes after the
  // edit has ended commits nothing a second time.
  if (!editing()) return;
  const std::string text = editor_->get_text();
  // The keyboard focus of an entry sits on the text widget inside it, hence the look at the focus
  // child. This is read before hiding, which takes the focus away, and the label gets the focus
  // only if the entry had it, so a click elsewhere is not pulled back.
  const bool focused =
      editor_->has_focus() || gtk_widget_get_focus_child(GTK_WIDGET(editor_->gobj())) != nullptr;
  editor_->set_visible(false);
  label_.set_visible(true);
  if (focused) label_.grab_focus();
  // Compares with the displayed form the entry was filled with, so opening and leaving an edit
  // commits nothing even where DisplayLine altered the value.
  if (keep && item_ && text != DisplayLine(Value())) {
    Glib::RefPtr<SubmissionItem> item = item_;  // the commit may rebind the cell
    // Undoes ColumnIndex: the note is 5 in SubmissionColumn and 6 as a window column, so 6 - 1
    // gives kNote again.
    commit_(*item, static_cast<SubmissionColumn>(column_ - 1), text);
  }
  // Changes that came during the edit were skipped by Show, so the label is brought up to date
  // even when nothing was committed.
  if (item_) Show();
}

void EditCell::Show() {
  if (!editing()) label_.set_text(DisplayLine(Value()));
}

void EditCell::OnBind() {
  // The item points back to its cell without owning it, so that an edit can be started from the
  // item; OnUnbind takes the pointer out again.
  if (column_ == kPageColumn) item_->page_cell = this;
  if (column_ == kNoteColumn) item_->note_cell = this;
}

void EditCell::OnUnbind() {
  // An edit under way when the row leaves the view is handed on first.
  Finish(true);
  // Cleared only if it still names this cell, as another cell may have been bound to the same item
  // since.
  if (item_->page_cell == this) item_->page_cell = nullptr;
  if (item_->note_cell == this) item_->note_cell = nullptr;
}

}  // namespace quillorn
