// Finding an entry of a list by typing the start of its label, as list
// boxes always did: letters typed within a pause of each other make one
// prefix; the list moves to the entry whose label starts with it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quillorn {

class TypeAhead {
 public:
  // Letters further apart than this start a new prefix.
  static constexpr int64_t kPauseMicroseconds = 1'000'000;

  // Takes the character `typed` (a Unicode character), typed at `time`
  // (microseconds, monotonic), and answers the entry of the list to move to:
  // the first, searching from `current` and wrapping round, whose label
  // starts with the prefix typed, case ignored. The entry `current` itself
  // is searched first for a prefix of more than one character, and last for
  // a single one; a prefix of one character repeated ("aaa", "aA") is that
  // character alone, so typing a letter again steps through the entries
  // that start with it. -1 when no entry matches (or `count` is 0).
  int Type(char32_t typed, int64_t time, int count, int current,
           const std::function<std::string(int index)>& label);

  // Forgets the prefix typed so far.
  void Reset() { prefix_.clear(); }

 private:
  std::u32string prefix_;
  int64_t last_time_ = 0;
};

}  // namespace quillorn
