// "listings.txt": what the user and the verifications know of each listing,
// one line a profile title and directory address: the date of the last
// verification (YYYY-MM-DD, or empty before the first), the profile's title,
// the directory's address as "submitted.txt" holds it, the state's word, the
// place's word, the rel words, the page where the link was found, the listing
// page the user gave, and the user's note, TAB-separated, CR LF; bytes as
// they are. The file is rewritten whole at once (g_file_set_contents) with
// each change: read again as it is then, the changed records replacing the
// lines of their profile and directory where they stand and new ones added at
// the end, every other line (one this version cannot read included) kept byte
// for byte. Of several lines of one profile and directory, the first takes
// the changed record and the later ones go. A changed record replaces the
// whole record: of two copies of the program changing one listing, the later
// write stands. A file that is a symbolic link is written through
// (WrittenPath), so that the link stays.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checks/listing_state.h"

namespace quillorn {

struct ListingRecord {
  std::string title;     // the profile's title, as in "submitted.txt"
  std::string address;   // the directory's address, as in "submitted.txt"
  std::string verified;  // YYYY-MM-DD of the last verification; empty before one
  ListingState state;
  std::string found_page;  // where the last verification found the link
  std::string given_page;  // the listing page the user gave
  std::string note;

  // The listing page shown: the one found, else the one given.
  const std::string& ListingPage() const { return found_page.empty() ? given_page : found_page; }
  bool operator==(const ListingRecord&) const = default;
};

// The line of a record, CR LF included; nothing when the address is empty,
// the title or the address holds a TAB, CR or LF, or the date is neither
// empty nor a date. A TAB, CR or LF in a page or the note becomes a space, and
// the rel words are written as RelWords gives them.
std::optional<std::string> FormatListingLine(const ListingRecord& record);
// The record a line holds (without its line end); nothing for a line that is
// no record FormatListingLine writes.
std::optional<ListingRecord> ParseListingLine(std::string_view line);

// The records known, by profile title and directory address.
class ListingsLog {
 public:
  // Reads the file: a missing file is an empty log; lines that are no record
  // are skipped (and kept in the file by UpdateListingsFile). Of two lines of
  // one key, the later.
  void Load(const std::filesystem::path& file);
  void Put(const ListingRecord& record);
  const ListingRecord* Find(std::string_view title, std::string_view address) const;
  std::size_t size() const { return records_.size(); }

  // Every record, by title and address.
  using Records = std::map<std::pair<std::string, std::string>, ListingRecord>;
  const Records& records() const { return records_; }

 private:
  Records records_;
};

// Rewrites the file as described above with `changed` (of two of one key, the
// later), all or nothing; false with the reason in `error` when it could not
// (the file is then as it was): a changed record that has no line, or a file
// that is there but cannot be read, fails before anything is written.
bool UpdateListingsFile(const std::filesystem::path& file,
                        const std::vector<ListingRecord>& changed, std::string& error);

}  // namespace quillorn
