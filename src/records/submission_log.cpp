/*
 * Turns submissions into tab-separated lines and back, and keeps an index of submission dates by
 * title and address. Load parses a file line by line and hands what fits to Add, which the queries
 * then draw on. AppendSubmission writes to the file alone, so a log already in memory learns of
 * the record only through Add or another Load.
 */
#include "records/submission_log.h"

#include "records/record_date.h"

namespace quillorn {

std::optional<std::string> FormatSubmissionLine(const SubmissionRecord& record) {
  constexpr std::string_view kBreaks = "\t\r\n";
  // A tab or line break inside a field would shift the fields or split the record when read back.
  if (record.title.find_first_of(kBreaks) != std::string::npos ||
      record.address.find_first_of(kBreaks) != std::string::npos || !IsRecordDate(record.date)) {
    return std::nullopt;
  }
  return record.date + '\t' + record.title + '\t' + record.address + "\r\n";
}

std::optional<SubmissionRecord> ParseSubmissionLine(std::string_view line) {
  // A lone CR within a line (a line end is CR LF or LF) is no line the
  // program writes.
  if (line.find('\r') != std::string_view::npos) return std::nullopt;
  const size_t first = line.find('\t');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = line.find('\t', first + 1);
  if (second == std::string_view::npos || line.find('\t', second + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view date = line.substr(0, first);
  if (!IsRecordDate(date)) return std::nullopt;
  // With tabs at 10 and 13, the title starts at 11 and is 13 - 10 - 1 = 2 bytes long.
  return SubmissionRecord{std::string(date),
                          std::string(line.substr(first + 1, second - first - 1)),
                          std::string(line.substr(second + 1))};
}

// Adds to the dates already held; a file that does not open changes nothing, and lines that do not
// parse are skipped.
void SubmissionLog::Load(const std::filesystem::path& file) {
  LineReader reader;
  if (!reader.Open(file)) return;
  std::string line;
  while (reader.Next(line)) {
    if (auto record = ParseSubmissionLine(line)) Add(*record);
  }
}

void SubmissionLog::Add(const SubmissionRecord& record) {
  // The key is created together with its first date, so no entry is without one; both latest-date
  // queries dereference rbegin() on that ground.
  dates_[{record.title, record.address}].insert(record.date);
}

bool SubmissionLog::Contains(const SubmissionRecord& record) const {
  const auto it = dates_.find(std::pair{record.title, record.address});
  return it != dates_.end() && it->second.contains(record.date);
}

std::optional<std::string> SubmissionLog::LatestSubmission(std::string_view title,
                                                           std::string_view address) const {
  const auto it = dates_.find(std::pair{std::string(title), std::string(address)});
  if (it == dates_.end()) return std::nullopt;
  // Dates written YYYY-MM-DD sort as text in calendar order, so the last is the latest.
  return *it->second.rbegin();
}

std::vector<SubmissionRecord> SubmissionLog::LatestSubmissions() const {
  std::vector<SubmissionRecord> latest;
  latest.reserve(dates_.size());
  for (const auto& [key, dates] : dates_)
    latest.push_back({*dates.rbegin(), key.first, key.second});
  return latest;
}

AppendResult AppendSubmission(const std::filesystem::path& file, const SubmissionRecord& record) {
  const std::optional<std::string> line = FormatSubmissionLine(record);
  if (!line) {
    AppendResult refused;
    refused.error = "the profile's title or the address holds a tab or a line break";
    return refused;
  }
  return AppendToFile(file, *line);
}

}  // namespace quillorn
