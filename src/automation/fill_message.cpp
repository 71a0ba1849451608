/*
 * Packs the fill values and the fill and undo reports into GVariants and unpacks them again on the
 * other side. Each reader checks the variant's type before it touches the contents and gives
 * nullopt on a mismatch. The values travel as a bare array with no names, so a value is known only
 * by its place. Writer and reader therefore share one list of members.
 */
#include "automation/fill_message.h"

#include <array>
#include <string>

#include "base/display_text.h"

namespace quillorn {
namespace {

// Must equal the length of the array in ValuesOf, seven profile strings and four others: the
// reader checks this count, then takes one child per array entry.
constexpr int kValueCount = SiteProfile::kFieldCount + 4;
// FillReportFromVariant spells this out again as its own format, with "&s" for "s", so the two
// have to change together.
constexpr const char* kFillReportType = "(ttttbsttt)";

// The values in message order; `Values` is FillValues or const FillValues.
template <typename Values>
auto ValuesOf(Values& v) {
  // The order here is the order on the wire. The array holds pointers into `v`, so the reader can
  // assign through it, and `v` must outlive it.
  auto& p = v.ActiveProfile;
  return std::array{&p.Title,          &p.Url,        &p.Description,   &p.Keywords,
                    &p.OwnerName,      &p.OwnerEmail, &p.ReciprocalUrl, &v.Password,
                    &v.CategoryOption, &v.AffOption,  &v.PasswordSite};
}

}  // namespace

GVariant* FillValuesToVariant(const FillValues& values) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("aay"));
  for (const std::string* s : ValuesOf(values)) {
    // The explicit length carries zero bytes and invalid UTF-8 through unchanged, and GLib copies
    // the bytes.
    g_variant_builder_add_value(
        &builder, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, s->data(), s->size(), 1));
  }
  return g_variant_builder_end(&builder);
}

std::optional<FillValues> FillValuesFromVariant(GVariant* variant) {
  if (variant == nullptr || !g_variant_is_of_type(variant, G_VARIANT_TYPE("aay")) ||
      g_variant_n_children(variant) != kValueCount) {
    return std::nullopt;
  }
  FillValues values;
  std::size_t i = 0;
  for (std::string* s : ValuesOf(values)) {
    GVariant* child = g_variant_get_child_value(variant, i++);
    gsize length = 0;
    const auto* bytes =
        static_cast<const char*>(g_variant_get_fixed_array(child, &length, sizeof(char)));
    // An empty array may come with a null pointer; the string is already empty then.
    if (length > 0) s->assign(bytes, length);
    // The child is a reference of our own, and `bytes` points into it, so it is released only
    // after the copy.
    g_variant_unref(child);
  }
  return values;
}

GVariant* FillReportToVariant(const FillReport& report) {
  // The arguments are variadic, so each count is cast to the exact 64-bit width that "t" reads.
  // The temporary failure text lives until the call ends, by when GLib has copied it.
  return g_variant_new(
      kFillReportType, static_cast<guint64>(report.documents),
      static_cast<guint64>(report.elements_visited), static_cast<guint64>(report.values_written),
      static_cast<guint64>(report.options_selected), static_cast<gboolean>(report.ended_early),
      DisplayText(report.failure).c_str(), static_cast<guint64>(report.boxes_changed),
      static_cast<guint64>(report.passwords_withheld), static_cast<guint64>(report.required_empty));
}

std::optional<FillReport> FillReportFromVariant(GVariant* variant) {
  if (variant == nullptr || !g_variant_is_of_type(variant, G_VARIANT_TYPE(kFillReportType))) {
    return std::nullopt;
  }
  guint64 documents = 0, visited = 0, written = 0, selected = 0, changed = 0, withheld = 0,
          required = 0;
  gboolean ended_early = FALSE;
  const char* failure = nullptr;
  // "&s" borrows the text from the variant: nothing to free, but it is copied into the report
  // while the variant still lives.
  g_variant_get(variant, "(ttttb&sttt)", &documents, &visited, &written, &selected, &ended_early,
                &failure, &changed, &withheld, &required);
  FillReport report;
  report.documents = documents;
  report.elements_visited = visited;
  report.values_written = written;
  report.options_selected = selected;
  report.ended_early = ended_early != FALSE;
  report.failure = failure;
  report.boxes_changed = changed;
  report.passwords_withheld = withheld;
  report.required_empty = required;
  return report;
}

GVariant* UndoReportToVariant(const UndoReport& report) {
  return g_variant_new("(btt)", static_cast<gboolean>(report.in_text_box),
                       static_cast<guint64>(report.restored), static_cast<guint64>(report.kept));
}

std::optional<UndoReport> UndoReportFromVariant(GVariant* variant) {
  if (variant == nullptr || !g_variant_is_of_type(variant, G_VARIANT_TYPE("(btt)"))) {
    return std::nullopt;
  }
  gboolean in_text_box = FALSE;
  guint64 restored = 0, kept = 0;
  g_variant_get(variant, "(btt)", &in_text_box, &restored, &kept);
  return UndoReport{in_text_box != FALSE, restored, kept};
}

}  // namespace quillorn
