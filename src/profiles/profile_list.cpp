#include "profiles/profile_list.h"

#include <glib.h>
#include <algorithm>

#include "base/display_text.h"

namespace quillorn {

namespace {

std::string CollationKey(std::string_view name) {
  const std::string text = DisplayText(name);
  gchar* folded = g_utf8_casefold(text.data(), static_cast<gssize>(text.size()));
  gchar* key = g_utf8_collate_key(folded, -1);
  std::string result(key);
  g_free(key);
  g_free(folded);
  return result;
}

}  // namespace

int SortedProfileNames::Add(std::string name) {
  Entry entry{CollationKey(name), std::move(name)};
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
  return removed >= count ? count - 1 : removed;
}

}  // namespace quillorn
