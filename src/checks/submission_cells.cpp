#include "checks/submission_cells.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/eventcontrollerfocus.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/stylecontext.h>

#include "base/display_text.h"
#include "directories/listing_mark.h"
#include "widgets/accessible_label.h"

namespace quillorn {

namespace {

constexpr std::size_t kListingColumn = ColumnIndex(SubmissionColumn::kListing);
constexpr std::size_t kPageColumn = ColumnIndex(SubmissionColumn::kListingPage);
constexpr std::size_t kNoteColumn = ColumnIndex(SubmissionColumn::kNote);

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

}  // namespace

Glib::RefPtr<SubmissionItem> SubmissionItem::create(SubmissionRow row) {
  return Glib::make_refptr_for_instance(new SubmissionItem(std::move(row)));
}

SubmissionItem::SubmissionItem(SubmissionRow row)
    : Glib::ObjectBase(typeid(SubmissionItem)), row(std::move(row)) {}

SubmissionCell::SubmissionCell(std::size_t column, Commit commit)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 4), column_(column), commit_(std::move(commit)) {
  if (editable()) {
    editor_.set_hexpand(true);
    SetAccessibleLabel(editor_, column_ == kPageColumn ? "Listing page" : "Note");
    editor_.set_has_frame(false);
    editor_.signal_activate().connect([this] { Finish(); });
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_enter().connect([this] { editing_ = true; });
    focus->signal_leave().connect([this] {
      editing_ = false;
      Finish();
    });
    editor_.add_controller(focus);
    auto keys = Gtk::EventControllerKey::create();
    keys->signal_key_pressed().connect(
        [this](guint key, guint, Gdk::ModifierType) {
          if (key != GDK_KEY_Escape || !item_) return false;
          editor_.set_text(DisplayLine(Value()));
          return true;
        },
        false);
    editor_.add_controller(keys);
    append(editor_);
    return;
  }
  if (column_ == kListingColumn) {
    mark_.set_content_width(11);
    mark_.set_content_height(11);
    mark_.set_valign(Gtk::Align::CENTER);
    mark_.set_visible(false);
    mark_.set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
      if (item_) {
        DrawListingMark(cr, width, height, label_.get_style_context()->get_color(),
                        MarkOf(item_->row.listing.state));
      }
    });
    append(mark_);
  }
  label_.set_xalign(0);
  label_.set_hexpand(true);
  label_.set_ellipsize(Pango::EllipsizeMode::END);
  append(label_);
}

bool SubmissionCell::editable() const { return column_ == kPageColumn || column_ == kNoteColumn; }

void SubmissionCell::Bind(const Glib::RefPtr<SubmissionItem>& item) {
  Unbind();
  item_ = item;
  if (!item_) return;
  if (column_ == kPageColumn) item_->page_cell = this;
  if (column_ == kNoteColumn) item_->note_cell = this;
  item_changed_ = item_->changed.connect([this] { Show(); });
  Show();
}

void SubmissionCell::Unbind() {
  item_changed_.disconnect();
  if (item_) {
    // An edit under way when the row leaves the view is handed on first.
    if (editable()) Finish();
    if (item_->page_cell == this) item_->page_cell = nullptr;
    if (item_->note_cell == this) item_->note_cell = nullptr;
  }
  item_.reset();
}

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
      std::string text = ListingText(row.listing.state);
      if (!item_->detail.empty()) text += ": " + item_->detail;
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

void SubmissionCell::Show() {
  if (!item_) return;
  const std::string text = DisplayLine(Value());
  if (editable()) {
    // An edit under way keeps what the user typed.
    if (!editing_) editor_.set_text(text);
    return;
  }
  label_.set_text(text);
  if (column_ == ColumnIndex(SubmissionColumn::kDirectory)) {
    label_.set_tooltip_text(DisplayLine(item_->row.listing.address));
  }
  if (column_ == kListingColumn) {
    const ListingMarkKind mark = MarkOf(item_->row.listing.state);
    mark_.set_visible(mark != ListingMarkKind::kNone);
    mark_.queue_draw();
    if (mark == ListingMarkKind::kLost) {
      label_.add_css_class("lost-listing");
    } else {
      label_.remove_css_class("lost-listing");
    }
  }
}

void SubmissionCell::Finish() {
  if (!item_) return;
  const std::string text = editor_.get_text();
  if (text == DisplayLine(Value())) return;  // unchanged
  Glib::RefPtr<SubmissionItem> item = item_;  // the commit may rebind the cell
  commit_(*item, static_cast<SubmissionColumn>(column_ - 1), text);
}

}  // namespace quillorn
