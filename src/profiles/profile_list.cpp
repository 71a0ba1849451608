/*
 * Keeps the sorted names behind the profile list and works out which index to select on opening
 * and after a removal.
 */
#include "profiles/profile_list.h"

#include <algorithm>

#include "base/display_text.h"

namespace quillorn {

int SortedProfileNames::Add(std::string name) {
  // Braces evaluate left to right, so the key is made from `name` before the name is moved away.
  Entry entry{SortKey(name), std::move(name)};
  auto place = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                [](const Entry& a, const Entry& b) { return a.key < b.key; });
  place = entries_.insert(place, std::move(entry));
  return static_cast<int>(place - entries_.begin());
}

void SortedProfileNames::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  entries_.erase(entries_.begin() + index);
}

int SortedProfileNames::Preselected(std::string_view title) const {
  if (entries_.empty()) return -1;
  for (int i = 0; i < Count(); ++i) {
    const std::string& name = entries_[i].name;
    if (!name.empty() && name.find(title) != std::string::npos) return i;
  }
  return 0;
}

int SelectionAfterRemoval(int removed, int count) {
  if (count <= 0) return -1;
  // With 2 entries left, removing index 2 selects 1, and removing index 0 selects 0.
  return removed >= count ? count - 1 : removed;
}

}  // namespace quillorn
