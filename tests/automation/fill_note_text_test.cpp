/*
 * Checks the wording of the note from a fill report and a profile title, and whether a fill gets a
 * note at all. Both tests walk a table of cases and print the case's text when one fails. The
 * reports are built by hand, so no page or window is needed.
 */
#include "automation/fill_note_text.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

// Writes are kept one above boxes, so a note that counted writes would fail: Filled(7) has 8
// writes and must read "7 boxes". With no boxes the writes stay 0 too, which lets Filled(0, 1)
// stand for a withheld password alone.
FillReport Filled(std::size_t boxes, std::size_t withheld = 0, std::size_t required = 0) {
  FillReport report;
  report.documents = 1;
  report.values_written = boxes > 0 ? boxes + 1 : 0;  // a box written by two rules
  report.boxes_changed = boxes;
  report.passwords_withheld = withheld;
  report.required_empty = required;
  return report;
}

TEST(FillNoteText, SaysWhatTheFillDidAndWhatThePageStillNeeds) {
  const std::optional<std::string> shop = "My Shop";
  struct Case {
    FillReport report;
    std::optional<std::string> title;
    const char* text;
  } cases[] = {
      {Filled(7), shop, "Filled 7 boxes from “My Shop”"},
      {Filled(1), shop, "Filled 1 box from “My Shop”"},
      {Filled(0), shop, "Filled 0 boxes from “My Shop”"},
      {Filled(5, 1), shop, "Filled 5 boxes from “My Shop”; password not given: another site"},
      {Filled(5, 3), shop, "Filled 5 boxes from “My Shop”; password not given: another site"},
      {Filled(5, 0, 2), shop, "Filled 5 boxes from “My Shop”; 2 required boxes are empty"},
      {Filled(5, 0, 1), shop, "Filled 5 boxes from “My Shop”; 1 required box is empty"},
      {Filled(4, 1, 2), shop,
       "Filled 4 boxes from “My Shop”; password not given: another site; "
       "2 required boxes are empty"},
      // The title as bytes of the profile file: made valid, and never read as
      // a format.
      {Filled(2), "caf\xE9 %s 100%", "Filled 2 boxes from “caf\xEF\xBF\xBD %s 100%”"},
      {Filled(2), "", "Filled 2 boxes from “”"},
      {Filled(3, 1, 2), std::nullopt, "No profile chosen: Information → Select..."},
  };
  for (const Case& c : cases) EXPECT_EQ(FillNoteText(c.report, c.title), c.text) << c.text;
}

TEST(FillDeservesNote, OnlyAPageWithSomethingToFillGetsOne) {
  FillReport none;
  none.documents = 1;
  FillReport empty_values = none;  // no profile: empty values written, nothing changed
  empty_values.values_written = 3;
  FillReport list = none;
  list.options_selected = 1;
  struct Case {
    const char* what;
    FillReport report;
    // The answers expected when the second argument is false and when it is true; a withheld
    // password or empty required boxes alone earn a note only in the first case.
    bool load, late;
  } cases[] = {
      {"a page without a form", none, false, false},
      {"empty values written", empty_values, true, true},
      {"options chosen", list, true, true},
      {"boxes changed", Filled(2), true, true},
      {"only a password left out", Filled(0, 1), true, false},
      {"only required boxes empty",
       [] {
         FillReport r;
         r.required_empty = 2;
         return r;
       }(),
       true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillDeservesNote(c.report, false), c.load) << c.what;
    EXPECT_EQ(FillDeservesNote(c.report, true), c.late) << c.what;
  }
}

}  // namespace
}  // namespace quillorn
