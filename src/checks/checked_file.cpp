/*
 * Turns check records into the lines of the checked file and back, and keeps one record per
 * address in between. Reading passes each line through ParseCheckedLine into CheckedLog::Add,
 * which settles which record of an address stays; writing passes each record through
 * FormatCheckedLine, which drops those it cannot write. MergeIntoCheckedFile joins both
 * directions, while AppendCheckedRecords formats records without a log.
 */
#include "checks/checked_file.h"

#include <glib.h>

#include "base/text_file.h"
#include "records/record_date.h"

namespace quillorn {

namespace {

constexpr std::string_view kBreaks = "\t\r\n";

}  // namespace

std::optional<std::string> FormatCheckedLine(const CheckedRecord& record) {
  if (!IsRecordDate(record.date) || record.address.empty() ||
      record.address.find_first_of(kBreaks) != std::string::npos) {
    return std::nullopt;
  }
  // Cut before the breaks are replaced; each replacement is one byte for one, so the length still
  // fits what ParseCheckedLine accepts.
  std::string detail = record.verdict.detail.substr(0, kCheckedDetailMax);
  for (char& c : detail) {
    if (kBreaks.find(c) != std::string_view::npos) c = ' ';
  }
  return record.date + '\t' + VerdictWord(record.verdict) + '\t' + record.address + '\t' + detail +
         "\r\n";
}

std::optional<CheckedRecord> ParseCheckedLine(std::string_view line) {
  if (line.find('\r') != std::string_view::npos) return std::nullopt;
  std::string_view fields[4];
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) return std::nullopt;
    fields[i] = line.substr(start, tab - start);
    start = tab + 1;
  }
  fields[3] = line.substr(start);
  if (fields[3].find('\t') != std::string_view::npos || fields[3].size() > kCheckedDetailMax ||
      !IsRecordDate(fields[0]) || fields[2].empty()) {
    return std::nullopt;
  }
  std::optional<Verdict> verdict = VerdictFromWord(fields[1]);
  if (!verdict) return std::nullopt;
  verdict->detail = std::string(fields[3]);
  return CheckedRecord{std::string(fields[0]), *verdict, std::string(fields[2])};
}

void CheckedLog::Load(const std::filesystem::path& file) {
  LineReader reader;
  if (!reader.Open(file)) return;
  std::string line;
  while (reader.Next(line)) {
    if (auto record = ParseCheckedLine(line)) Add(*record);
  }
}

void CheckedLog::Add(const CheckedRecord& record) {
  auto [it, added] = latest_.try_emplace(record.address, record);
  // Dates in YYYY-MM-DD form sort as text in time order. With 2024-05-02 held, a record of
  // 2024-05-01 is ignored, and another of 2024-05-02 replaces it.
  if (!added && it->second.date <= record.date) it->second = record;
}

void CheckedLog::Add(const CheckedLog& other) {
  for (const auto& [address, record] : other.latest_) Add(record);
}

// The pointer leads into the log's own map, so a later Add of the same address changes the record
// behind it.
const CheckedRecord* CheckedLog::Latest(std::string_view address) const {
  const auto it = latest_.find(address);
  return it == latest_.end() ? nullptr : &it->second;
}

std::string CheckedLog::Text() const {
  std::string text;
  for (const auto& [address, record] : latest_) {
    if (auto line = FormatCheckedLine(record)) text += *line;
  }
  return text;
}

bool WriteCheckedFile(const std::filesystem::path& file, const CheckedLog& log,
                      std::string& error) {
  const std::string text = log.Text();
  GError* failure = nullptr;
  if (g_file_set_contents(file.c_str(), text.data(), static_cast<gssize>(text.size()), &failure)) {
    return true;
  }
  error = failure->message;
  g_error_free(failure);
  return false;
}

bool MergeIntoCheckedFile(const std::filesystem::path& file, const CheckedLog& found,
                          std::string& error) {
  CheckedLog merged;
  merged.Load(file);
  // Added after the file's records, because on equal dates Add keeps the one that comes last.
  merged.Add(found);
  return WriteCheckedFile(file, merged, error);
}

bool AppendCheckedRecords(const std::filesystem::path& file,
                          const std::vector<CheckedRecord>& records, std::string& error) {
  std::string lines;
  for (const CheckedRecord& record : records) {
    if (auto line = FormatCheckedLine(record)) lines += *line;
  }
  // With nothing to write, the call succeeds without touching the file.
  if (lines.empty()) return true;
  const AppendResult result = AppendToFile(file, lines);
  if (!result) error = result.error;
  return result.appended;
}

}  // namespace quillorn
