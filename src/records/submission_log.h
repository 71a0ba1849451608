// "submitted.txt": where each site was submitted. One line a submission: the
// local date (YYYY-MM-DD), a TAB, the active profile's title, a TAB, the
// address of the directory the user was working on, CR LF; bytes as they
// are. The program only ever appends to it, and reads it at start-up.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_file.h"

namespace quillorn {

struct SubmissionRecord {
  std::string date;  // YYYY-MM-DD
  std::string title;
  std::string address;

  bool operator==(const SubmissionRecord&) const = default;
};

// The line of a record, CR LF included; nothing when the title or the address
// holds a TAB, CR or LF, which a line of three fields cannot carry.
std::optional<std::string> FormatSubmissionLine(const SubmissionRecord& record);

// The record a line holds (without its line end): three TAB-separated fields,
// the first a date YYYY-MM-DD, and no CR; nothing for any other line, so that
// every record read is one FormatSubmissionLine writes.
std::optional<SubmissionRecord> ParseSubmissionLine(std::string_view line);

// The submissions known, by profile title and directory address.
class SubmissionLog {
 public:
  // Reads the file: a missing file is an empty log; lines that are no record
  // are skipped. The file is not changed.
  void Load(const std::filesystem::path& file);
  void Add(const SubmissionRecord& record);
  // Whether the log holds that very record: the same date, title and address.
  bool Contains(const SubmissionRecord& record) const;
  // The latest date on which the profile `title` was submitted to `address`.
  std::optional<std::string> LatestSubmission(std::string_view title,
                                              std::string_view address) const;
  // Every profile title and address with the latest date it was submitted
  // on, by title and address.
  std::vector<SubmissionRecord> LatestSubmissions() const;

 private:
  // The dates of each profile title and address, earliest first.
  std::map<std::pair<std::string, std::string>, std::set<std::string>, std::less<>> dates_;
};

// Appends the record's line to the file, all or nothing (AppendToFile). A
// record that has no line fails with a reason and writes nothing.
AppendResult AppendSubmission(const std::filesystem::path& file, const SubmissionRecord& record);

}  // namespace quillorn
