/*
 * Joins the submission, listing and check logs into rows, orders them and writes them out as CSV.
 * SubmissionRows starts from the submissions, so a listing or check without one gives no row.
 * Sorting works out a comparable value for each row once and then orders indices, and it keeps
 * equal rows in place in both directions; the default order here and other callers' multi-key
 * orders rest on that.
 */
#include "checks/submission_rows.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "base/csv.h"
#include "base/display_text.h"

namespace quillorn {

namespace {

// What a row sorts by in a column: a rank first (the listing's kind), then a
// text (a collation key, a date, the listing's place).
using SortValue = std::pair<int, std::string>;

SortValue ValueOf(const SubmissionRow& row, SubmissionColumn column) {
  switch (column) {
    case SubmissionColumn::kDirectory:
      return {0, SortKey(row.label)};
    case SubmissionColumn::kSent:
      return {0, row.sent};
    case SubmissionColumn::kListing:
      // The place goes before the rel as one character, so it decides first. A kind numbered 1
      // with place 2 and rel "nofollow" gives {1, "2nofollow"}, which sorts after {1, "1ugc"}.
      return {static_cast<int>(row.listing.state.kind),
              std::string(1, static_cast<char>('0' + static_cast<int>(row.listing.state.place))) +
                  row.listing.state.rel};
    case SubmissionColumn::kVerified:
      return {0, row.listing.verified};
    case SubmissionColumn::kListingPage:
      return {0, SortKey(row.listing.ListingPage())};
    case SubmissionColumn::kNote:
      return {0, SortKey(row.listing.note)};
  }
  return {};
}

}  // namespace

std::vector<SubmissionRow> SubmissionRows(
    const SubmissionLog& sent, const ListingsLog& listings, const CheckedLog& checked,
    const std::function<std::string(std::string_view address)>& label_of,
    const std::optional<std::string>& title) {
  std::vector<SubmissionRow> rows;
  for (SubmissionRecord& submission : sent.LatestSubmissions()) {
    if (title && submission.title != *title) continue;
    SubmissionRow row;
    row.label = label_of(submission.address);
    if (row.label.empty()) row.label = submission.address;
    row.sent = std::move(submission.date);
    // Find needs the title and address, so they are moved into the row only in the branch where no
    // record was found.
    if (const ListingRecord* known = listings.Find(submission.title, submission.address)) {
      row.listing = *known;
    } else {
      row.listing.title = std::move(submission.title);
      row.listing.address = std::move(submission.address);
    }
    // Asks with the row's address, because the submission's own may just have been moved away.
    if (const CheckedRecord* check = checked.Latest(row.listing.address)) {
      row.check_verdict = VerdictWord(check->verdict);
    }
    rows.push_back(std::move(row));
  }
  // The lesser key is sorted first: the stable sort by date then keeps the label order among rows
  // sent on the same day.
  SortSubmissionRows(rows, SubmissionColumn::kDirectory, true);
  SortSubmissionRows(rows, SubmissionColumn::kSent, false);
  return rows;
}

void SortSubmissionRows(std::vector<SubmissionRow>& rows, SubmissionColumn column, bool ascending) {
  // Each row's value once, not once a comparison: collation keys are dear.
  std::vector<SortValue> values;
  values.reserve(rows.size());
  for (const SubmissionRow& row : rows) values.push_back(ValueOf(row, column));
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // Descending swaps the operands instead of reversing the result, so equal rows keep their
    // order: values 1, 2a, 2b with 2a and 2b equal become 2a, 2b, 1.
    return ascending ? values[a] < values[b] : values[b] < values[a];
  });
  std::vector<SubmissionRow> sorted;
  sorted.reserve(rows.size());
  // Each index occurs once in the order, so no row is moved from twice.
  for (const std::size_t index : order) sorted.push_back(std::move(rows[index]));
  rows = std::move(sorted);
}

std::string SubmissionsCsv(const std::vector<SubmissionRow>& rows) {
  std::string csv = CsvRecord({"profile", "directory", "address", "sent", "listing state",
                               "listing page", "verified", "rel", "note", "check verdict"});
  for (const SubmissionRow& row : rows) {
    const ListingRecord& listing = row.listing;
    ListingState state = listing.state;
    state.rel.clear();  // a column of its own
    // The fields must stay in the order of the header above. With no rows, the header alone is the
    // export.
    csv += CsvRecord({DisplayText(listing.title), DisplayText(row.label),
                      DisplayText(listing.address), row.sent, ListingText(state),
                      DisplayText(listing.ListingPage()), listing.verified, listing.state.rel,
                      DisplayText(listing.note), row.check_verdict});
  }
  return csv;
}

}  // namespace quillorn
