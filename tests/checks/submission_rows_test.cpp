/*
 * Tests the table of submissions: how SubmissionRows joins the log of what was sent with the
 * listings and the check verdicts, how the rows are sorted, and how they are written as CSV. One
 * fixture fills the three logs for the join and the sort. The sort test depends on the order the
 * join gives, because rows that compare equal must keep it. The export test builds its rows by
 * hand to choose their exact bytes.
 */
#include "checks/submission_rows.h"

#include <gtest/gtest.h>

#include <map>

namespace quillorn {
namespace {

using K = ListingKind;
using P = ListingPlace;

// The braces fill the record by position, so their order has to follow that of ListingRecord's
// fields, with `verified` before `state`.
ListingRecord Listing(std::string title, std::string address, std::string verified = "",
                      ListingState state = {}, std::string found = "", std::string given = "",
                      std::string note = "") {
  return {std::move(title), std::move(address), std::move(verified), std::move(state),
          std::move(found), std::move(given),   std::move(note)};
}

struct Fixture {
  Fixture() {
    // The same listing is sent twice; it must give one row, with the later date.
    sent.Add({"2026-12-01", "Shop", "http://a.example/"});
    sent.Add({"2026-12-05", "Shop", "http://a.example/"});
    // Sent on the same day as the row for a, so that only the label can order the two.
    sent.Add({"2026-12-05", "Shop", "http://b.example/"});
    sent.Add({"2026-12-03", "Shop", "http://c.example/"});
    sent.Add({"2026-12-03", "Shop", "http://d.example/"});
    sent.Add({"2026-12-04", "Blog", "http://a.example/"});

    ListingRecord a =
        Listing("Shop", "http://a.example/", "2026-12-10", {K::kLost, P::kResults, ""});
    ListingRecord b = Listing("Shop", "http://b.example/", "2026-12-11",
                              {K::kListed, P::kRedirect, "ugc"}, "http://b.example/out/3");
    b.given_page = "http://b.example/shop.html";
    // Has a page and a note but no verification, so its state stays "not verified".
    ListingRecord c =
        Listing("Shop", "http://c.example/", "", {}, "", "http://c.example/mine", "Mailed");
    ListingRecord blog =
        Listing("Blog", "http://a.example/", "2026-12-09", {K::kNotFound, P::kNone, ""});
    blog.note = "ask";
    // Was never sent, so it must not turn up in the rows.
    ListingRecord unsent =
        Listing("Shop", "http://z.example/", "2026-12-09", {K::kListed, P::kResults, ""});
    for (const ListingRecord& record : {a, b, c, blog, unsent}) listings.Put(record);

    // A check is recorded by address, without a title.
    checked.Add({"2026-12-02", {VerdictKind::kError, 404, "Not Found"}, "http://a.example/"});
    checked.Add({"2026-12-02", {VerdictKind::kAnswers}, "http://c.example/"});
  }

  // Without a title the rows of all titles are given.
  std::vector<SubmissionRow> Rows(std::optional<std::string> title) const {
    // The lower-case "alpha" would sort after "Beta" and "Gamma" if case counted. The address at d
    // is left out on purpose.
    const std::map<std::string, std::string> labels = {{"http://a.example/", "alpha"},
                                                       {"http://b.example/", "Beta"},
                                                       {"http://c.example/", "Gamma"}};
    return SubmissionRows(
        sent, listings, checked,
        [&](std::string_view address) {
          const auto it = labels.find(std::string(address));
          // An empty string stands for "no label", and the row then shows the address.
          return it == labels.end() ? std::string() : it->second;
        },
        title);
  }

  SubmissionLog sent;
  ListingsLog listings;
  CheckedLog checked;
};

// The title is needed beside the label because "alpha" was sent to for both Shop and Blog.
std::vector<std::string> Labels(const std::vector<SubmissionRow>& rows) {
  std::vector<std::string> labels;
  for (const SubmissionRow& row : rows) labels.push_back(row.label + " " + row.listing.title);
  return labels;
}

using Labels_ = std::vector<std::string>;

TEST(SubmissionRows, EachDirectorySentToNewestFirstWithWhatIsKnownOfIt) {
  const Fixture fixture;
  const std::vector<SubmissionRow> rows = fixture.Rows("Shop");
  // Of one day, by label, case ignored; a directory the list has no label
  // for shows its address; a listing never sent to has no row.
  EXPECT_EQ(Labels(rows),
            (Labels_{"alpha Shop", "Beta Shop", "Gamma Shop", "http://d.example/ Shop"}));
  EXPECT_EQ(rows[0].sent, "2026-12-05");
  EXPECT_EQ(rows[0].listing.state.kind, K::kLost);
  // The verdict's word and number are shown, without its detail "Not Found".
  EXPECT_EQ(rows[0].check_verdict, "error 404");
  // This listing has both a found and a given page, and the found one wins.
  EXPECT_EQ(rows[1].listing.ListingPage(), "http://b.example/out/3");
  EXPECT_EQ(rows[1].check_verdict, "");
  EXPECT_EQ(rows[2].listing.note, "Mailed");
  EXPECT_EQ(rows[2].check_verdict, "answers");
  // Nothing is known of this listing, so the row carries a blank record with only the title and
  // address set.
  EXPECT_EQ(rows[3].listing, Listing("Shop", "http://d.example/"));

  // By date this is 5, 5, 4, 3 and 3 December, with labels deciding within a day. The sort cases
  // below start from this order.
  EXPECT_EQ(Labels(fixture.Rows(std::nullopt)), (Labels_{"alpha Shop", "Beta Shop", "alpha Blog",
                                                         "Gamma Shop", "http://d.example/ Shop"}));
  EXPECT_TRUE(fixture.Rows("Nobody").empty());
}

TEST(SubmissionRows, SortByAnyColumnKeepingEqualRowsInTheirOrder) {
  const Fixture fixture;
  // Descending is not ascending reversed: "alpha Shop" stays before "alpha Blog" both ways, as
  // their labels are equal. Empty dates, pages and notes come first when ascending. The notes
  // "ask" and "Mailed" show that case is ignored there too, since by bytes the capital would come
  // first.
  const struct {
    SubmissionColumn column;
    bool ascending;
    Labels_ labels;
  } cases[] = {
      {SubmissionColumn::kDirectory,
       true,
       {"alpha Shop", "alpha Blog", "Beta Shop", "Gamma Shop", "http://d.example/ Shop"}},
      {SubmissionColumn::kDirectory,
       false,
       {"http://d.example/ Shop", "Gamma Shop", "Beta Shop", "alpha Shop", "alpha Blog"}},
      {SubmissionColumn::kSent,
       true,
       {"Gamma Shop", "http://d.example/ Shop", "alpha Blog", "alpha Shop", "Beta Shop"}},
      // Listed, lost, not found, ..., not verified.
      {SubmissionColumn::kListing,
       true,
       {"Beta Shop", "alpha Shop", "alpha Blog", "Gamma Shop", "http://d.example/ Shop"}},
      {SubmissionColumn::kListing,
       false,
       {"Gamma Shop", "http://d.example/ Shop", "alpha Blog", "alpha Shop", "Beta Shop"}},
      {SubmissionColumn::kVerified,
       true,
       {"Gamma Shop", "http://d.example/ Shop", "alpha Blog", "alpha Shop", "Beta Shop"}},
      {SubmissionColumn::kVerified,
       false,
       {"Beta Shop", "alpha Shop", "alpha Blog", "Gamma Shop", "http://d.example/ Shop"}},
      {SubmissionColumn::kListingPage,
       true,
       {"alpha Shop", "alpha Blog", "http://d.example/ Shop", "Beta Shop", "Gamma Shop"}},
      {SubmissionColumn::kNote,
       true,
       {"alpha Shop", "Beta Shop", "http://d.example/ Shop", "alpha Blog", "Gamma Shop"}},
  };
  for (const auto& c : cases) {
    // Taken afresh for each case, so that ties fall back on the order of the join and not on that
    // of the previous sort.
    std::vector<SubmissionRow> rows = fixture.Rows(std::nullopt);
    SortSubmissionRows(rows, c.column, c.ascending);
    EXPECT_EQ(Labels(rows), c.labels)
        << static_cast<int>(c.column) << (c.ascending ? " ascending" : " descending");
  }
}

TEST(SubmissionRows, TheExportHasAHeaderAndARecordARowInUtf8) {
  SubmissionRow row;
  // The comma needs the quotes around the field, and the quotes inside it are doubled.
  row.label = "Dir, \"the\" best";
  row.sent = "2026-12-05";
  // A lone \xe9 is not UTF-8, so the export writes U+FFFD, the bytes ef bf bd, in its place.
  row.listing = Listing("Caf\xe9", "http://b.example/", "2026-12-11",
                        {K::kListed, P::kRedirect, "nofollow ugc"}, "http://b.example/out/3");
  // The line break is kept, as a quoted CSV field may span lines.
  row.listing.note = "line\r\nbreak";
  row.check_verdict = "answers";
  // Shows that empty fields are written as "" and keep their column.
  SubmissionRow never;
  never.label = "http://d.example/";
  never.sent = "2026-12-03";
  never.listing = Listing("Shop", "http://d.example/");
  // State and place share one column here, "listed through the directory's redirect", while the
  // listings file keeps them in two.
  EXPECT_EQ(SubmissionsCsv({row, never}),
            "\"profile\",\"directory\",\"address\",\"sent\",\"listing state\",\"listing "
            "page\",\"verified\",\"rel\",\"note\",\"check verdict\"\r\n"
            "\"Caf\xef\xbf\xbd\",\"Dir, \"\"the\"\" best\",\"http://b.example/\",\"2026-12-05\","
            "\"listed through the directory's redirect\",\"http://b.example/out/3\","
            "\"2026-12-11\",\"nofollow ugc\",\"line\r\nbreak\",\"answers\"\r\n"
            "\"Shop\",\"http://d.example/\",\"http://d.example/\",\"2026-12-03\",\"not "
            "verified\",\"\",\"\",\"\",\"\",\"\"\r\n");
}

}  // namespace
}  // namespace quillorn
