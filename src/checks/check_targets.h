// What a check requests and what the list shows of its results. An entry's
// address is its built-in label looked up in the directory table (the first
// ten entries), or an added link as it stands; an address that two entries
// share is requested once.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "checks/check_verdict.h"
#include "checks/checked_file.h"
#include "directories/directory_list_view.h"
#include "directories/directory_table.h"

namespace quillorn {

// The address of list entry `index`; empty when a built-in label names no
// directory.
std::string EntryAddress(const DirectoryTable& table, const DirectoryListView& list, int index);

struct CheckTarget {
  std::string address;
  std::string label;  // the text of the first entry with this address
};

// Each entry's address once, in list order; entries without one are left out.
std::vector<CheckTarget> CheckTargets(const DirectoryTable& table, const DirectoryListView& list);

// How a record reads beside its entry: "No answer on 2026-12-17: connection
// refused", "Error 404 on 2026-12-17: Not Found"; empty for "answers", which
// is no warning.
std::string CheckMarkText(const CheckedRecord& record);

// The counts of a check as it goes.
class CheckTally {
 public:
  explicit CheckTally(std::size_t total) : total_(total) {}
  void Add(const Verdict& verdict) { ++counts_[static_cast<std::size_t>(verdict.kind)]; }
  std::size_t Count(VerdictKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  std::size_t Checked() const;
  std::size_t Total() const { return total_; }
  // "N of M checked".
  std::string ProgressText() const;
  // The verdicts' counts in words: "3 answer, 1 no form, ..."; only those
  // seen. Both texts are in the user's language.
  std::string CountsText() const;

 private:
  std::size_t total_;
  std::array<std::size_t, 5> counts_{};
};

}  // namespace quillorn
