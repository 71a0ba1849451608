// The rows of the submissions window: one a profile and directory that
// "submitted.txt" holds, joined with what "listings.txt" knows of the listing
// and "checked.txt" of the directory; their order, filter and export.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/checked_file.h"
#include "checks/listings_file.h"
#include "records/submission_log.h"

namespace quillorn {

struct SubmissionRow {
  std::string label;          // the directory's label in the list (its address when none)
  std::string sent;           // the latest date the profile was sent to it
  ListingRecord listing;      // title and address, and what is known of the listing
  std::string check_verdict;  // the word of its latest check, or empty
};

// The rows of the profile `title` (every profile's, with none), newest sent
// first (then by label). `label_of` gives a directory address's label in the
// list, or empty when the list has none.
std::vector<SubmissionRow> SubmissionRows(
    const SubmissionLog& sent, const ListingsLog& listings, const CheckedLog& checked,
    const std::function<std::string(std::string_view address)>& label_of,
    const std::optional<std::string>& title);

enum class SubmissionColumn { kDirectory, kSent, kListing, kVerified, kListingPage, kNote };

// Sorts the rows by a column (text by its collation, the listing by
// ListingKind's order, dates by date), equal rows keeping their order.
void SortSubmissionRows(std::vector<SubmissionRow>& rows, SubmissionColumn column, bool ascending);

// The export of `rows`: a header row (profile, directory, address, sent,
// listing state, listing page, verified, rel, note, check verdict) and a
// record a row (csv.h).
std::string SubmissionsCsv(const std::vector<SubmissionRow>& rows);

}  // namespace quillorn
