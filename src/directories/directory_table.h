// The directory table: the submission addresses that the list's labels are
// looked up in. Indexes run from 1; entries are only ever appended.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quillorn {

class DirectoryTable {
 public:
  static constexpr int32_t kCapacity = 3000;

  // Stores `address` at index DirectoryCount + 1. False, and nothing
  // changed, when the table is full.
  bool Append(std::string address);
  // Replaces the whole table with the first kCapacity addresses of `first`
  // to `last`, and returns how many did not fit.
  template <typename It>
  size_t Fill(It first, It last);

  int32_t DirectoryCount() const { return count_; }
  bool Full() const { return count_ >= kCapacity; }
  // Entry i, for 1 <= i <= DirectoryCount().
  const std::string& DirectoryUrls(int32_t index) const { return urls_.at(index); }

 private:
  std::array<std::string, kCapacity + 1> urls_{};  // index 0 unused
  int32_t count_ = 0;
};

template <typename It>
size_t DirectoryTable::Fill(It first, It last) {
  int32_t n = 0;
  size_t dropped = 0;
  for (; first != last; ++first) {
    if (n == kCapacity) {
      ++dropped;
      continue;
    }
    urls_[++n] = *first;
  }
  count_ = n;
  return dropped;
}

}  // namespace quillorn
