// The entries of the profile list dialog, without widgets: profile names in
// alphabetical order with letter case ignored, the entry preselected when the
// dialog opens, and the entry selected after one was removed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillorn {

// Profile names kept sorted the way the list shows them: by the collation of
// their case-folded display text (invalid UTF-8 made valid first). Each entry
// keeps the name's own bytes, which name its file.
class SortedProfileNames {
 public:
  // Puts `name` at its sorted place, after any entries that sort equal to it,
  // and returns that index.
  int Add(std::string name);
  // Removes entry `index`; an index out of range removes nothing.
  void Remove(int index);

  int Count() const { return static_cast<int>(entries_.size()); }
  const std::string& Text(int index) const { return entries_.at(index).name; }

  // The entry that the dialog selects when it opens: the first whose bytes
  // contain `title` (case-sensitive; an empty entry contains nothing, every
  // other entry contains the empty title), else the first; -1 when empty.
  int Preselected(std::string_view title) const;

 private:
  struct Entry {
    std::string key;  // the collation key
    std::string name;
  };
  std::vector<Entry> entries_;
};

// The entry to select after entry `removed` was taken out, leaving `count`
// entries: the one that moved into its place, or the new last one when the
// removed entry was the last; -1 when none is left.
int SelectionAfterRemoval(int removed, int count);

}  // namespace quillorn
