/*
 * Checks a fill done in two halves around a page snapshot. PlanFill reads the JSON a gather script
 * took from the page, runs the fill rules on it and returns the writes, their JSON form and a
 * report that assumes they all succeed. ApplyScript puts that JSON into a script for the page, and
 * FinishFill combines the plan with the script's JSON result into the final report. Broken input
 * at either end must show up as an early end in the report, with a failure text. TaggedValues
 * supplies one letter per profile field, so a written value shows which rule produced it.
 */
#include "automation/fill_plan.h"

#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "automation/fake_page.h"
#include "automation/page_scripts.h"
#include "automation/tagged_values.h"

namespace quillorn {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using testing::TaggedValues;

// Two documents; only the elements the rules act on are listed.
constexpr const char* kGathered = R"({"documents":[
  {"count":10,"elements":[
    [2,"INPUT","title"],
    [5,"SELECT","category",["","Arts","Business"],true],
    [6,"SELECT","url"],
    [7,"textarea","description"]]},
  {"count":3,"elements":[[1,"INPUT","contact_email"]]}]})";

// The first number of a write is the document, the second the element, and the third part is a
// text for a field or an option index for a list. The report counts the gathered "count" values,
// 10 + 3 = 13 elements, though the snapshot lists just five. Option 0 of the category list has no
// text and is skipped.
TEST(PlanFill, WalksTheSnapshotAndListsTheWritesInOrder) {
  const FillPlan plan = PlanFill(kGathered, TaggedValues());
  EXPECT_EQ(plan.writes_json, R"([[0,2,"T"],[0,5,1],[0,5,2],[0,7,"D"],[1,1,"D"],[1,1,"E"]])");
  EXPECT_EQ(plan.report, testing::Report(2, 13, 4, 2));
  ASSERT_EQ(plan.writes.size(), 6u);
  // Each write remembers how many elements the walk had visited by then, its own included: element
  // 7 gives 8. FinishFill needs this to report a fill that stops halfway.
  EXPECT_EQ(plan.writes[3].elements_visited, 8u);
  // Earlier documents count in full: 10 from document 0, then elements 0 and 1 of document 1.
  EXPECT_EQ(plan.writes[5].elements_visited, 12u);
}

// Options 0, 1 and 3 match, but the plan holds the last one alone, since selecting another option
// in a single-choice list would undo the one before. A missing fifth item means the same as false.
TEST(PlanFill, ASingleChoiceListHasOnlyItsLastMatchSelected) {
  for (const char* list : {R"([0,"SELECT","category",["a","b","","c"]])",
                           R"([0,"SELECT","category",["a","b","","c"],false])"}) {
    const FillPlan plan = PlanFill(
        std::string(R"({"documents":[{"count":1,"elements":[)") + list + "]}]}", TaggedValues());
    EXPECT_EQ(plan.writes_json, "[[0,0,3]]") << list;
    EXPECT_EQ(plan.report, testing::Report(1, 1, 0, 1)) << list;
  }
  // The flag must be a boolean and must be the last item; anything else makes the snapshot
  // unreadable instead of being ignored.
  for (const char* malformed :
       {R"([0,"SELECT","category",["a"],"yes"])", R"([0,"SELECT","category",["a"],true,1])"}) {
    const FillPlan plan =
        PlanFill(std::string(R"({"documents":[{"count":1,"elements":[)") + malformed + "]}]}",
                 TaggedValues());
    EXPECT_TRUE(plan.report.ended_early) << malformed;
    EXPECT_THAT(plan.writes, IsEmpty()) << malformed;
  }
}

// After the name, an element may carry its type and a read-only flag. The checkbox and the
// read-only textarea match rules by name yet get no write. Element 3 carries neither item and is
// treated as a writable text field.
TEST(PlanFill, AFieldsKindComesWithItAndDecidesWhetherItTakesText) {
  const FillPlan plan = PlanFill(R"({"documents":[{"count":4,"elements":[
      [0,"INPUT","title","checkbox",false],
      [1,"TEXTAREA","description","",true],
      [2,"INPUT","url","url",false],
      [3,"INPUT","email"]]}]})",
                                 TaggedValues());
  EXPECT_EQ(plan.writes_json, R"([[0,2,"U"],[0,3,"E"]])");
}

// The lone byte E9 is not valid UTF-8 and becomes U+FFFD, while the valid sequences for U+2028 and
// U+00E9 become escapes. Pure ASCII matters because ApplyScript places this JSON directly in
// script text.
TEST(PlanFill, ValuesBecomeValidUtf8InAsciiJson) {
  FillValues values = TaggedValues();
  values.ActiveProfile.Title = "caf\xE9\r\n\"\xE2\x80\xA8\xC3\xA9";
  const FillPlan plan =
      PlanFill(R"({"documents":[{"count":1,"elements":[[0,"INPUT","title"]]}]})", values);
  EXPECT_EQ(plan.writes_json, R"([[0,0,"caf\ufffd\r\n\"\u2028\u00e9"]])");
  EXPECT_EQ(plan.writes.at(0).value, values.ActiveProfile.Title);  // the rules saw the bytes
}

// An error is blamed on the element after the last one counted in the last document: with a count
// of 4 that is element 4. It counts as visited, so the total is 1 + 4 + 1 = 6. Writes planned
// before it are kept.
TEST(PlanFill, GatherErrorEndsTheWalkAtItsElement) {
  const FillPlan plan = PlanFill(
      R"({"documents":[{"count":1,"elements":[[0,"INPUT","title"]]},
                       {"count":4,"elements":[[1,"INPUT","title"]]}],
          "error":"TypeError: gone"})",
      TaggedValues());
  EXPECT_EQ(plan.writes.size(), 2u);
  EXPECT_EQ(plan.report, testing::Report(2, 6, 2, 0, "element 4 of document 1: TypeError: gone"));
}

TEST(PlanFill, ListWithoutGatheredOptionsEndsTheWalk) {
  // The gather script leaves out the options of lists no rule can match; a
  // list rule asking for them shows the gather and the rules disagree.
  const FillPlan plan = PlanFill(
      R"({"documents":[{"count":3,"elements":[[0,"INPUT","title"],[1,"SELECT","cat"],
                                              [2,"INPUT","url"]]}]})",
      TaggedValues());
  // The title before the list stays planned; the url after it is never reached. A list that no
  // rule matches may lack its options, as element 6 of kGathered does.
  EXPECT_EQ(plan.writes.size(), 1u);
  EXPECT_EQ(plan.report.failure,
            "element 1 of document 0: the options of element 1 were not gathered");
}

// The shape of the whole snapshot is checked before any rule runs, so a fault at the end also
// discards good elements before it: the cut-off case contains a title that would otherwise be
// written. Counts are whole numbers below 2^32, element indexes are below their count and strictly
// increasing, and an error needs at least one document to refer to.
TEST(PlanFill, UnreadableSnapshotEndsTheWalkBeforeAnyWrite) {
  const char* cases[] = {
      "",
      "not json",
      "null",
      "[]",
      "{}",
      R"({"documents":5})",
      R"({"documents":[{"count":-1,"elements":[]}]})",
      R"({"documents":[{"count":1.5,"elements":[]}]})",
      R"({"documents":[{"count":4294967296,"elements":[]}]})",
      R"({"documents":[{"count":2}]})",
      R"({"documents":[{"count":2,"elements":[[2,"INPUT","title"]]}]})",
      R"({"documents":[{"count":5,"elements":[[3,"INPUT","a"],[3,"INPUT","b"]]}]})",
      R"({"documents":[{"count":5,"elements":[[3,"INPUT","a"],[1,"INPUT","b"]]}]})",
      R"({"documents":[{"count":5,"elements":[[1,"INPUT"]]}]})",
      R"({"documents":[{"count":5,"elements":[[1,"INPUT","a",[],4]]}]})",
      R"({"documents":[{"count":5,"elements":[[1,"INPUT","a","text",1]]}]})",
      R"({"documents":[{"count":5,"elements":[[1,"INPUT","a",5,false]]}]})",
      R"({"documents":[{"count":5,"elements":[[1,"SELECT","cat",[1]]]}]})",
      R"({"documents":[{"count":5,"elements":[[1,"INPUT",null]]}]})",
      R"({"documents":[{"count":5,"elements":[[1,"INPUT","\ud800"]]}]})",  // a lone surrogate
      "{\"documents\":[{\"count\":5,\"elements\":[[1,\"INPUT\",\"\xFF\"]]}]}",
      R"({"documents":[],"error":"before any document"})",
      R"({"documents":[],"error":5})",
      R"({"documents":[{"count":1,"elements":[[0,"INPUT","title"]]}])",  // cut off
  };
  for (const char* text : cases) {
    const FillPlan plan = PlanFill(text, TaggedValues());
    EXPECT_THAT(plan.writes, IsEmpty()) << text;
    // The JSON is an empty array, not an empty string, so it is still a valid argument for
    // ApplyScript.
    EXPECT_EQ(plan.writes_json, "[]");
    EXPECT_TRUE(plan.report.ended_early) << text;
    EXPECT_EQ(plan.report.documents, 0u) << text;
    EXPECT_THAT(plan.report.failure, StartsWith("unreadable page snapshot: ")) << text;
    // One case contains the raw byte FF, and the failure text must stay valid UTF-8 even if it
    // describes such input.
    EXPECT_TRUE(g_utf8_validate(plan.report.failure.data(),
                                static_cast<gssize>(plan.report.failure.size()), nullptr))
        << text;
  }
}

TEST(FinishFill, CountsUpToTheFailedWrite) {
  const FillPlan plan = PlanFill(kGathered, TaggedValues());
  // All six writes were applied without an error, so the plan's forecast stands as it is.
  EXPECT_EQ(FinishFill(plan, R"({"applied":6})"), plan.report);

  // Three applied writes are the title and two options. The fourth, writes[3], is the one that
  // failed, so its element is named and its elements_visited, 8, becomes the total.
  EXPECT_EQ(
      FinishFill(plan, R"({"applied":3,"error":"InvalidStateError: no text here"})"),
      testing::Report(1, 8, 1, 2, "element 7 of document 0: InvalidStateError: no text here"));

  // Nothing was written, but the walk still got as far as element 2, the target of the first
  // write, hence 3 visited.
  const FillReport first = FinishFill(plan, R"({"applied":0,"error":"x"})");
  EXPECT_EQ(first.values_written + first.options_selected, 0u);
  EXPECT_EQ(first.elements_visited, 3u);

  // A failure after the last write: every write counts, and the fill still
  // ended early.
  const FillReport after_last = FinishFill(plan, R"({"applied":6,"error":"late"})");
  EXPECT_TRUE(after_last.ended_early);
  // No write is left to blame, so the text has no element or document in front of it.
  EXPECT_EQ(after_last.failure, "late");
  EXPECT_EQ(after_last.values_written, plan.report.values_written);
  EXPECT_EQ(after_last.options_selected, plan.report.options_selected);
}

// The changed count is used only if it is a number from 0 to the number of writes applied;
// otherwise boxes_changed is 0.
TEST(FinishFill, TakesTheControlsChangedFromTheApply) {
  const FillPlan plan = PlanFill(kGathered, TaggedValues());
  struct Case {
    const char* applied;
    std::size_t changed;
  } cases[] = {
      {R"({"applied":6,"changed":4})", 4},
      {R"({"applied":6,"changed":0})", 0},
      {R"({"applied":6})", 0},                          // none given
      {R"({"applied":6,"changed":-1})", 0},             // not a count
      {R"({"applied":6,"changed":"4"})", 0},            // not a number
      {R"({"applied":3,"changed":4,"error":"x"})", 0},  // more than the writes made
      {R"({"applied":3,"changed":2,"error":"x"})", 2},  // a failed apply keeps its count
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FinishFill(plan, c.applied).boxes_changed, c.changed) << c.applied;
  }
}

// The applied count is required and must lie between 0 and the number of planned writes. With six
// writes, 7 makes the whole result unreadable, so nothing is counted as written.
TEST(FinishFill, UnreadableResultCountsAsNoWrite) {
  const FillPlan plan = PlanFill(kGathered, TaggedValues());
  for (const char* text :
       {"", "{", "[]", R"({"applied":7})", R"({"applied":-1})", R"({"error":"x"})"}) {
    const FillReport report = FinishFill(plan, text);
    EXPECT_TRUE(report.ended_early) << text;
    EXPECT_EQ(report.values_written + report.options_selected, 0u) << text;
    EXPECT_THAT(report.failure, HasSubstr("unreadable apply result")) << text;
  }
}

// With no writes planned, zero applied would look like complete success, so the unreadable result
// has to be detected by itself.
TEST(FinishFill, AnUnreadableResultOfAFillWithNoWritesEndsEarly) {
  const FillPlan plan = PlanFill(R"({"documents":[{"count":1,"elements":[]}]})", TaggedValues());
  ASSERT_THAT(plan.writes, IsEmpty());
  const FillReport report = FinishFill(plan, "not json");
  EXPECT_TRUE(report.ended_early);
  EXPECT_THAT(report.failure, HasSubstr("unreadable apply result"));
}

// A successful apply must not hide that the gather stopped early: the report keeps the failure
// found while planning.
TEST(FinishFill, KeepsTheWalksOwnEarlyEnd) {
  const FillPlan plan = PlanFill(R"({"documents":[{"count":2,"elements":[[0,"INPUT","title"]]}],
                                     "error":"gone"})",
                                 TaggedValues());
  EXPECT_EQ(FinishFill(plan, R"({"applied":1})"), plan.report);
  EXPECT_TRUE(plan.report.ended_early);
}

// The script is a function expression called at once, with the JSON pasted between the call's
// parentheses and a newline at the end.
TEST(ApplyScript, TakesTheWritesAsItsArgument) {
  const std::string script = ApplyScript(R"([[0,1,"v"]])");
  EXPECT_THAT(script, StartsWith("(function (writes) {"));
  EXPECT_THAT(script, ::testing::EndsWith(R"(})([[0,1,"v"]])
)"));
}

}  // namespace
}  // namespace quillorn
