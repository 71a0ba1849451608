// "checked.txt": what the latest check of each directory address found. One
// line an address: the local date (YYYY-MM-DD), a TAB, the verdict's word
// (check_verdict.h), a TAB, the address, a TAB, the detail, CR LF; bytes as
// they are. While a check runs, its lines are appended as they come in
// batches (a program that ends unexpectedly keeps them); at its end the file
// is read again as it is then and replaced whole at once
// (g_file_set_contents), the latest check of an address replacing its earlier
// lines, so that what another copy of the program or a hand edit put there
// meanwhile stays. A reader keeps the last line of an address of a day.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/check_verdict.h"

namespace quillorn {

struct CheckedRecord {
  std::string date;  // YYYY-MM-DD
  Verdict verdict;
  std::string address;

  bool operator==(const CheckedRecord&) const = default;
};

// The longest detail a line carries; a longer one is cut.
inline constexpr std::size_t kCheckedDetailMax = 300;

// The line of a record, CR LF included; nothing when the date is no date or
// the address is empty or holds a TAB, CR or LF. A TAB, CR or LF in the detail
// becomes a space, and a detail longer than kCheckedDetailMax is cut.
std::optional<std::string> FormatCheckedLine(const CheckedRecord& record);

// The record a line holds (without its line end): four TAB-separated fields,
// a date, a verdict's word, a non-empty address and a detail of at most
// kCheckedDetailMax bytes, and no CR; nothing for any other line, so that
// every record read is one FormatCheckedLine writes.
std::optional<CheckedRecord> ParseCheckedLine(std::string_view line);

// The latest check of each address.
class CheckedLog {
 public:
  // Reads the file: a missing file is an empty log; lines that are no record
  // are skipped. The file is not changed.
  void Load(const std::filesystem::path& file);
  // Keeps the record unless the log holds a later one of its address; of two
  // on the same day the one added last.
  void Add(const CheckedRecord& record);
  // Adds every record of `other` by the same rule.
  void Add(const CheckedLog& other);
  const CheckedRecord* Latest(std::string_view address) const;
  std::size_t size() const { return latest_.size(); }
  // Every record's line, by address.
  std::string Text() const;

 private:
  std::map<std::string, CheckedRecord, std::less<>> latest_;
};

// Replaces the file with the log's lines, all or nothing; false with the
// reason in `error` when it could not.
bool WriteCheckedFile(const std::filesystem::path& file, const CheckedLog& log, std::string& error);

// Replaces the file with its records as it holds them now, merged with
// `found` (a check's records: of two on the same day, `found`'s), all or
// nothing; false with the reason in `error` when it could not.
bool MergeIntoCheckedFile(const std::filesystem::path& file, const CheckedLog& found,
                          std::string& error);

// Appends the lines of `records` to the file (AppendToFile: all or nothing);
// false with the reason in `error` when it could not.
bool AppendCheckedRecords(const std::filesystem::path& file,
                          const std::vector<CheckedRecord>& records, std::string& error);

}  // namespace quillorn
