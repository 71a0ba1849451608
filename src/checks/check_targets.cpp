/*
 * Works out which addresses a check requests and puts its results into words. CheckTargets walks
 * the list through EntryAddress and drops empty and repeated addresses. CheckMarkText describes
 * one stored record, while CheckTally sums the verdicts of a running check for its progress and
 * counts texts.
 */
#include "checks/check_targets.h"

#include <unordered_set>

#include <glib/gi18n.h>

#include "base/translations.h"
#include "directories/directory_navigator.h"
#include "directories/label_lookup.h"

namespace quillorn {

std::string EntryAddress(const DirectoryTable& table, const DirectoryListView& list, int index) {
  const std::string text = list.Text(index);
  // The built-in labels come first in the list, so the index alone tells a label to look up from a
  // link that is its own address.
  if (index < static_cast<int>(kBuiltInLabels.size())) return FindDirectoryAddress(table, text);
  return text;
}

std::vector<CheckTarget> CheckTargets(const DirectoryTable& table, const DirectoryListView& list) {
  std::vector<CheckTarget> targets;
  std::unordered_set<std::string> seen;
  const int count = list.Count();
  for (int i = 0; i < count; ++i) {
    std::string address = EntryAddress(table, list, i);
    // insert copies the address into seen, which leaves the original free to be moved into the
    // target below. Its second value is false for a repeat, so the first entry's label is the one
    // kept.
    if (address.empty() || !seen.insert(address).second) continue;
    targets.push_back({std::move(address), list.Text(i)});
  }
  return targets;
}

std::string CheckMarkText(const CheckedRecord& record) {
  if (record.verdict.kind == VerdictKind::kAnswers) return {};
  const char* date = record.date.c_str();
  std::string text;
  switch (record.verdict.kind) {
    case VerdictKind::kNoForm:
      text = Printf(_("No form on %s"), date);
      break;
    case VerdictKind::kMoved:
      text = Printf(_("Moved to another site on %s"), date);
      break;
    case VerdictKind::kError:
      text = Printf(_("Error %d on %s"), record.verdict.status, date);
      break;
    // kAnswers has already returned above and does not get this far; just kNoAnswer takes this
    // text.
    case VerdictKind::kAnswers:
    case VerdictKind::kNoAnswer:
      text = Printf(_("No answer on %s"), date);
      break;
  }
  if (!record.verdict.detail.empty()) text += ": " + ShownDetail(record.verdict.detail);
  return text;
}

std::size_t CheckTally::Checked() const {
  std::size_t checked = 0;
  for (std::size_t count : counts_) checked += count;
  return checked;
}

// The number checked is summed from the counts, so it includes verdicts of all kinds, good or bad.
std::string CheckTally::ProgressText() const {
  return Printf(_("%zu of %zu checked"), Checked(), total_);
}

std::string CheckTally::CountsText() const {
  std::string text;
  // The position in counts_ is the numeric value of the VerdictKind, as Add stores it. A new kind
  // needs a larger array and a case here.
  for (std::size_t kind = 0; kind < counts_.size(); ++kind) {
    const std::size_t n = counts_[kind];
    // Before the first verdict the whole text stays empty, which the dialog uses to leave the
    // counts out of its closing sentence.
    if (n == 0) continue;
    if (!text.empty()) text += ", ";
    switch (static_cast<VerdictKind>(kind)) {
      case VerdictKind::kAnswers:
        // n is passed twice: ngettext picks the plural form by it, and Printf writes it.
        text += Printf(ngettext("%zu answer", "%zu answer", n), n);
        break;
      case VerdictKind::kNoForm:
        text += Printf(ngettext("%zu no form", "%zu no form", n), n);
        break;
      case VerdictKind::kMoved:
        text += Printf(ngettext("%zu moved to another site", "%zu moved to another site", n), n);
        break;
      case VerdictKind::kError:
        text += Printf(ngettext("%zu error", "%zu error", n), n);
        break;
      case VerdictKind::kNoAnswer:
        text += Printf(ngettext("%zu no answer", "%zu no answer", n), n);
        break;
    }
  }
  return text;
}

}  // namespace quillorn
