/*
 * Checks the conversions that carry fill values, fill reports and undo reports through a GVariant.
 * A test either packs a struct, unpacks it and compares the two, or hands a reader another shape
 * and expects an empty result. A new variant has a floating reference, so each is sunk on creation
 * and released once compared.
 */
#include "automation/fill_message.h"

#include <gtest/gtest.h>

#include "automation/fake_page.h"

namespace quillorn {
namespace {

TEST(FillMessage, ValuesTravelAsExactBytes) {
  FillValues values;
  // A lone E9 byte is not valid UTF-8, and the explicit length 3 keeps the NUL in the keywords,
  // which would otherwise end at "a".
  values.ActiveProfile = {.Title = "caf\xE9",
                          .Url = "http://site.example/",
                          .Description = "line 1\r\nline 2",
                          .Keywords = std::string("a\0b", 3),
                          .OwnerName = "",
                          .OwnerEmail = "me@site.example",
                          .ReciprocalUrl = "\xC3\xA9"};
  values.Password = "p";
  values.AffOption = "aff";
  values.PasswordSite = "http://dir.example/\xFF";
  GVariant* variant = g_variant_ref_sink(FillValuesToVariant(values));
  EXPECT_EQ(FillValuesFromVariant(variant), values);
  g_variant_unref(variant);
}

TEST(FillMessage, RejectsOtherShapes) {
  GVariant* wrong_type = g_variant_ref_sink(g_variant_new("(s)", "x"));
  EXPECT_FALSE(FillValuesFromVariant(wrong_type));
  EXPECT_FALSE(FillReportFromVariant(wrong_type));
  g_variant_unref(wrong_type);
  // The element type is a byte string but the array has none, so the reader has to refuse it by
  // its count.
  GVariant* too_few = g_variant_ref_sink(g_variant_new_array(G_VARIANT_TYPE("ay"), nullptr, 0));
  EXPECT_FALSE(FillValuesFromVariant(too_few));
  g_variant_unref(too_few);
  EXPECT_FALSE(FillValuesFromVariant(nullptr));
}

TEST(FillMessage, ReportRoundTrips) {
  FillReport report = testing::Report(2, 100000, 7, 3, "element 5 of document 0: no\xFF");
  report.boxes_changed = 6;
  report.passwords_withheld = 1;
  report.required_empty = 2;
  GVariant* variant = g_variant_ref_sink(FillReportToVariant(report));
  // Only the failure text differs after the trip: a GVariant string must be valid UTF-8, so the
  // byte FF comes back as EF BF BD, the replacement character.
  FillReport expected = report;
  expected.failure = "element 5 of document 0: no\xEF\xBF\xBD";  // made valid for the message
  EXPECT_EQ(FillReportFromVariant(variant), expected);
  g_variant_unref(variant);
}

TEST(FillMessage, TheReportOfEarlierVersionsIsRefused) {
  GVariant* old = g_variant_ref_sink(g_variant_new("(ttttbs)", 1, 2, 3, 4, FALSE, ""));
  EXPECT_FALSE(FillReportFromVariant(old));
  g_variant_unref(old);
}

TEST(FillMessage, UndoReportRoundTrips) {
  for (const UndoReport& report : {UndoReport{}, UndoReport{true, 0, 0}, UndoReport{false, 7, 2}}) {
    GVariant* variant = g_variant_ref_sink(UndoReportToVariant(report));
    EXPECT_EQ(UndoReportFromVariant(variant), report);
    g_variant_unref(variant);
  }
  GVariant* wrong = g_variant_ref_sink(g_variant_new("(b)", TRUE));
  EXPECT_FALSE(UndoReportFromVariant(wrong));
  EXPECT_FALSE(UndoReportFromVariant(nullptr));
  g_variant_unref(wrong);
}

}  // namespace
}  // namespace quillorn
