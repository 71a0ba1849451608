#include "directories/directory_row.h"

#include <glib/gi18n.h>
#include <gtk/gtk.h>
#include <gtkmm/stylecontext.h>

#include "base/display_text.h"
#include "directories/listing_mark.h"
#include "directories/warning_mark.h"
#include "widgets/accessible_label.h"

namespace quillorn {

DirectoryRow::DirectoryRow() {
  label_.set_xalign(0.0f);
  label_.set_hexpand(true);
  label_.set_ellipsize(Pango::EllipsizeMode::END);
  append(label_);
  mark_.set_content_width(10);
  mark_.set_valign(Gtk::Align::CENTER);
  mark_.set_content_height(10);
  mark_.set_visible(false);
  mark_.set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
    const Gdk::RGBA color = label_.get_style_context()->get_color();
    cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
    cr->set_line_width(1.6);
    cr->move_to(width * 0.12, height * 0.55);
    cr->line_to(width * 0.42, height * 0.85);
    cr->line_to(width * 0.9, height * 0.18);
    cr->stroke();
  });
  append(mark_);
  listing_.set_content_width(11);
  listing_.set_content_height(11);
  listing_.set_valign(Gtk::Align::CENTER);
  listing_.set_visible(false);
  listing_.set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
    // Its own colour: the text's, or the lost listing's (CSS "lost-listing").
    DrawListingMark(cr, width, height, listing_.get_style_context()->get_color(),
                    marks_.listing.kind);
  });
  append(listing_);
  warning_.set_content_width(11);
  warning_.set_content_height(11);
  warning_.set_valign(Gtk::Align::CENTER);
  warning_.set_visible(false);
  warning_.set_draw_func([this](const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
    DrawWarningMark(cr, width, height, label_.get_style_context()->get_color());
  });
  append(warning_);
}

void DirectoryRow::Show(int index, const Glib::ustring& text) {
  index_ = index;
  label_.set_text(text);
  // Screen readers name the list's entry (the row's parent) by its label.
  if (Gtk::Widget* entry = get_parent()) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(entry->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   text.c_str(), -1);
  }
}

void DirectoryRow::SetMarks(const RowMarks& marks) {
  const bool listed = marks.listing.kind != ListingMarkKind::kNone;
  const bool redraw = marks.listing.kind != marks_.listing.kind;
  marks_ = marks;
  mark_.set_visible(marks.submitted.has_value() && !listed);
  listing_.set_visible(listed);
  if (redraw) {
    if (marks.listing.kind == ListingMarkKind::kLost) {
      listing_.add_css_class("lost-listing");
    } else {
      listing_.remove_css_class("lost-listing");
    }
    listing_.queue_draw();
  }
  warning_.set_visible(!marks.warning.empty());
  std::string said =
      listed ? ListingMarkText(marks.listing)
      : marks.submitted
          ? Glib::ustring::compose(_("Submitted on %1"), DisplayText(*marks.submitted)).raw()
          : std::string();
  const std::string warning = DisplayLine(marks.warning);
  if (!said.empty() && !warning.empty()) said += ". ";
  said += warning;
  if (said == said_) return;
  said_ = said;
  if (!said.empty()) set_tooltip_text(said);
  set_has_tooltip(!said.empty());
  // GTK takes the tooltip's text for the row's accessible description and
  // keeps it when the tooltip goes, and a description that is reset is not
  // told to the screen readers that keep what they heard: the row's and the
  // entry's descriptions are set to what the row shows, empty without a mark.
  SetAccessibleDescription(*this, said);
  if (Gtk::Widget* entry = get_parent()) SetAccessibleDescription(*entry, said);
}

void DirectoryRow::Forget() {
  index_ = -1;
  label_.set_text({});
  SetMarks({});
}

}  // namespace quillorn
