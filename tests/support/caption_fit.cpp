/*
 * Compares the room each caption of a dialog was given with the room GTK says it needs, and puts
 * the differences into words. CaptionsThatDoNotFit checks the size of the content first, then
 * sends a Walk depth first through the widget tree, and both add to the same list of faults. The
 * dialog has to be laid out and on screen before the call, because allocations are read as they
 * stand and unmapped widgets are not checked.
 */
#include "support/caption_fit.h"

#include <sstream>

#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/listview.h>

namespace quillorn::testing {

namespace {

// In pixels with margins included, so that it can be set against an Extent directly.
struct Size {
  int width = 0, height = 0;
};

std::string NameOf(Gtk::Widget& widget) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget))
    return "label \"" + label->get_text() + "\"";
  if (auto* button = dynamic_cast<Gtk::Button*>(&widget))
    return "button \"" + button->get_label() + "\"";
  std::string type = G_OBJECT_TYPE_NAME(widget.gobj());  // "gtkmm__GtkEntry"
  // The search minds letter case, so it passes over the leading "gtkmm" and finds the C class
  // name; a type without "Gtk" keeps its full name.
  const std::string::size_type gtk = type.find("Gtk");
  return gtk == std::string::npos ? type : type.substr(gtk);
}

// What the widget's parent gave it: its allocation with its own margins, the
// same box that GTK's measure reports.
Size Given(Gtk::Widget& widget) {
  // The allocation leaves margins out: a label allocated 100 px with 6 px at each side was given
  // 112.
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget.gobj(), &allocation);
  return {allocation.width + widget.get_margin_start() + widget.get_margin_end(),
          allocation.height + widget.get_margin_top() + widget.get_margin_bottom()};
}

// GTK's minimum and natural length of `widget` along `orientation`, given
// `for_size` in the other direction (-1: any): what its caption needs, not
// the size its design asks for (GTK's measure never reports less than a
// widget's size request, so the request is lifted while measuring).
struct Extent {
  int minimum = 0, natural = 0;
};
Extent Measure(Gtk::Widget& widget, Gtk::Orientation orientation, int for_size) {
  int requested_width = -1, requested_height = -1;
  widget.get_size_request(requested_width, requested_height);
  widget.set_size_request(-1, -1);
  Extent extent;
  int ignored = 0;
  widget.measure(orientation, for_size, extent.minimum, extent.natural, ignored, ignored);
  // The request is part of the dialog's design, so it must be put back, or the next layout would
  // shrink the widget.
  widget.set_size_request(requested_width, requested_height);
  return extent;
}

// The visible flag is the widget's own and stays set inside a hidden parent; being mapped rules
// that case out.
bool Shown(Gtk::Widget& widget) { return widget.get_visible() && widget.get_mapped(); }

bool Overlap(const graphene_rect_t& a, const graphene_rect_t& b) {
  graphene_rect_t both;
  // Captions that merely touch do not overlap: spans 0 to 50 and 50 to 90 share a width of 0.
  return graphene_rect_intersection(&a, &b, &both) && both.size.width > 0 && both.size.height > 0;
}

class Walk {
 public:
  explicit Walk(Gtk::Widget& content) : content_(content) {}

  // A list ends the descent, entries included. Any other widget is descended into even when it is
  // not checked itself, so captions inside plain containers are reached, and so is the label
  // within a button.
  void Visit(Gtk::Widget& widget) {
    if (dynamic_cast<Gtk::ListBox*>(&widget) != nullptr ||
        dynamic_cast<Gtk::ListView*>(&widget) != nullptr) {
      return;
    }
    if (Shown(widget) && (dynamic_cast<Gtk::Label*>(&widget) != nullptr ||
                          dynamic_cast<Gtk::Button*>(&widget) != nullptr)) {
      CheckFit(widget);
      CheckPlace(widget);
    }
    for (Gtk::Widget* child = widget.get_first_child(); child != nullptr;
         child = child->get_next_sibling()) {
      Visit(*child);
    }
  }

  std::vector<std::string> faults;

 private:
  void Fault(Gtk::Widget& widget, const std::string& what) {
    faults.push_back(NameOf(widget) + ": " + what);
  }

  void CheckFit(Gtk::Widget& widget) {
    const Size given = Given(widget);
    std::ostringstream why;
    auto* label = dynamic_cast<Gtk::Label*>(&widget);
    if (label != nullptr && label->get_wrap()) {
      const Extent across = Measure(widget, Gtk::Orientation::HORIZONTAL, -1);
      // Height depends on width once text wraps, so it is measured for the width really given, not
      // for the natural one.
      const Extent down = Measure(widget, Gtk::Orientation::VERTICAL, given.width);
      if (across.minimum > given.width)
        why << "its widest word needs " << across.minimum << " px, given " << given.width << "; ";
      if (down.natural > given.height)
        why << "its wrapped lines need " << down.natural << " px of height, given " << given.height
            << "; ";
    } else {
      const Extent across = Measure(widget, Gtk::Orientation::HORIZONTAL, -1);
      const Extent down = Measure(widget, Gtk::Orientation::VERTICAL, given.width);
      if (across.natural > given.width)
        why << "needs " << across.natural << " px of width, given " << given.width << "; ";
      if (down.natural > given.height)
        why << "needs " << down.natural << " px of height, given " << given.height << "; ";
    }
    if (label != nullptr && label->get_ellipsize() != Pango::EllipsizeMode::NONE &&
        pango_layout_is_ellipsized(gtk_label_get_layout(label->gobj()))) {
      why << "is ellipsized; ";
    }
    // All that is wrong with the size of one caption goes into a single fault, such as "needs 120
    // px of width, given 100; ".
    if (!why.str().empty()) Fault(widget, why.str());
  }

  // Bounds are taken relative to the content, so widgets at different depths share one origin.
  // Siblings need not be captions to count, and two overlapping captions are reported twice, once
  // from each side.
  void CheckPlace(Gtk::Widget& widget) {
    graphene_rect_t bounds, area;
    if (!gtk_widget_compute_bounds(widget.gobj(), content_.gobj(), &bounds)) return;
    graphene_rect_init(&area, 0, 0, content_.get_width(), content_.get_height());
    if (!graphene_rect_contains_rect(&area, &bounds)) Fault(widget, "reaches outside the dialog");
    Gtk::Widget* parent = widget.get_parent();
    for (Gtk::Widget* other = parent->get_first_child(); other != nullptr;
         other = other->get_next_sibling()) {
      graphene_rect_t there;
      if (other == &widget || !Shown(*other)) continue;
      if (!gtk_widget_compute_bounds(other->gobj(), content_.gobj(), &there)) continue;
      if (Overlap(bounds, there)) Fault(widget, "overlaps " + NameOf(*other));
    }
  }

  Gtk::Widget& content_;
};

}  // namespace

std::vector<std::string> CaptionsThatDoNotFit(Gtk::Window& dialog) {
  Gtk::Widget* content = dialog.get_child();
  // Reported as a fault, since an empty result would mean that everything fits.
  if (content == nullptr) return {"the dialog has no content"};
  Walk walk(*content);
  int designed_width = -1, designed_height = -1;
  content->get_size_request(designed_width, designed_height);
  // A request of -1 means that no size was designed for that side, so it is not compared. With 400
  // designed, a content 412 px wide is a fault even if each caption fits.
  if ((designed_width >= 0 && content->get_width() != designed_width) ||
      (designed_height >= 0 && content->get_height() != designed_height)) {
    std::ostringstream why;
    why << "the dialog's content is " << content->get_width() << " x " << content->get_height()
        << " px, designed " << designed_width << " x " << designed_height;
    walk.faults.push_back(why.str());
  }
  walk.Visit(*content);
  return walk.faults;
}

}  // namespace quillorn::testing
