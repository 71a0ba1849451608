#include "checks/check_targets.h"

#include <unordered_set>

#include "directories/directory_navigator.h"
#include "directories/label_lookup.h"

namespace quillorn {

std::string EntryAddress(const DirectoryTable& table, const DirectoryListView& list, int index) {
  const std::string text = list.Text(index);
  if (index < static_cast<int>(kBuiltInLabels.size())) return FindDirectoryAddress(table, text);
  return text;
}

std::vector<CheckTarget> CheckTargets(const DirectoryTable& table, const DirectoryListView& list) {
  std::vector<CheckTarget> targets;
  std::unordered_set<std::string> seen;
  const int count = list.Count();
  for (int i = 0; i < count; ++i) {
    std::string address = EntryAddress(table, list, i);
    if (address.empty() || !seen.insert(address).second) continue;
    targets.push_back({std::move(address), list.Text(i)});
  }
  return targets;
}

std::string CheckMarkText(const CheckedRecord& record) {
  if (record.verdict.kind == VerdictKind::kAnswers) return {};
  std::string text = VerdictWord(record.verdict);
  text[0] = static_cast<char>(text[0] - 'a' + 'A');
  text += " on " + record.date;
  if (!record.verdict.detail.empty()) text += ": " + record.verdict.detail;
  return text;
}

std::size_t CheckTally::Checked() const {
  std::size_t checked = 0;
  for (std::size_t count : counts_) checked += count;
  return checked;
}

std::string CheckTally::ProgressText() const {
  return std::to_string(Checked()) + " of " + std::to_string(total_) + " checked";
}

std::string CheckTally::CountsText() const {
  static constexpr const char* kWords[] = {"answer", "no form", "moved to another site", "error",
                                           "no answer"};
  std::string text;
  for (std::size_t kind = 0; kind < counts_.size(); ++kind) {
    if (counts_[kind] == 0) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(counts_[kind]) + ' ' + kWords[kind];
  }
  return text;
}

}  // namespace quillorn
