/*
 * Reads back how a label's text comes out of GTK's own layout, both as the style asks for it and
 * as it was laid out. LookOf takes the asked font from the layout's context and the underline from
 * its attributes, then walks the runs for the faces in use. SizeInPixels brings both kinds of size
 * to one unit, so that they can be compared.
 */
#include "support/text_look.h"

#include <cstring>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

namespace quillorn::testing {

namespace {

// A font description's size in pixels, whether it was given in pixels or in
// points at the context's resolution.
double SizeInPixels(const PangoFontDescription* font, PangoContext* context) {
  const double size = static_cast<double>(pango_font_description_get_size(font)) / PANGO_SCALE;
  if (pango_font_description_get_size_is_absolute(font)) return size;
  // Points need the resolution, which is not positive when none was set; 96 then stands in, so 12
  // points give 12 * 96 / 72 = 16 pixels.
  double dpi = pango_cairo_context_get_resolution(context);
  if (dpi <= 0) dpi = 96;
  return size * dpi / 72.0;
}

// True when an underline attribute covers all of the layout's text.
bool WhollyUnderlined(PangoLayout* layout) {
  PangoAttrList* attributes = pango_layout_get_attributes(layout);
  if (attributes == nullptr) return false;
  // Attribute indexes count bytes, as strlen does. An attribute open to the text's end has a huge
  // end index, hence the >= below.
  const auto length = static_cast<guint>(std::strlen(pango_layout_get_text(layout)));
  bool underlined = false;
  GSList* list = pango_attr_list_get_attributes(attributes);
  for (GSList* item = list; item != nullptr; item = item->next) {
    auto* attribute = static_cast<PangoAttribute*>(item->data);
    if (attribute->klass->type != PANGO_ATTR_UNDERLINE) continue;
    const auto* value = reinterpret_cast<PangoAttrInt*>(attribute);
    if (value->value != PANGO_UNDERLINE_NONE && attribute->start_index == 0 &&
        attribute->end_index >= length) {
      underlined = true;
    }
  }
  // The list and the attributes in it are copies that belong to the caller, so both are freed.
  g_slist_free_full(list, reinterpret_cast<GDestroyNotify>(pango_attribute_destroy));
  return underlined;
}

}  // namespace

TextLook LookOf(Gtk::Label& label) {
  TextLook look;
  PangoLayout* layout = gtk_label_get_layout(label.gobj());
  PangoContext* context = pango_layout_get_context(layout);
  const PangoFontDescription* asked = pango_context_get_font_description(context);
  if (const char* family = pango_font_description_get_family(asked)) look.asked_family = family;
  look.asked_size_px = SizeInPixels(asked, context);
  look.asked_weight = pango_font_description_get_weight(asked);
  look.underlined = WhollyUnderlined(layout);

  PangoLayoutIter* runs = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(runs);
    // In a do-while, continue goes to the loop's condition, so the iterator still moves on.
    if (run == nullptr) continue;  // the end of a line
    // A new description for each run, freed below once its family has been copied into `drawn`.
    PangoFontDescription* face = pango_font_describe_with_absolute_size(run->item->analysis.font);
    DrawingFace drawn;
    if (const char* family = pango_font_description_get_family(face)) drawn.family = family;
    drawn.size_px = SizeInPixels(face, context);
    drawn.weight = pango_font_description_get_weight(face);
    look.faces.push_back(drawn);
    pango_font_description_free(face);
  } while (pango_layout_iter_next_run(runs));
  pango_layout_iter_free(runs);
  return look;
}

std::vector<Gtk::Label*> LabelsUnder(Gtk::Widget& root) {
  std::vector<Gtk::Label*> labels;
  if (auto* label = dynamic_cast<Gtk::Label*>(&root)) labels.push_back(label);
  for (Gtk::Widget* child = root.get_first_child(); child != nullptr;
       child = child->get_next_sibling()) {
    for (Gtk::Label* label : LabelsUnder(*child)) labels.push_back(label);
  }
  return labels;
}

}  // namespace quillorn::testing
