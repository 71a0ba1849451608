#include "profiles/profile_unwrap.h"

namespace quillorn {

bool UnwrapRawValue(const std::optional<std::string>& raw, std::string& target) {
  if (!raw.has_value() || raw->size() < 2) return false;
  target.assign(*raw, 1, raw->size() - 2);
  return true;
}

void ApplyRawValues(const RawProfileValues& raw, SiteProfile& target) {
  for (int k = 0; k < SiteProfile::kFieldCount; ++k) UnwrapRawValue(raw.values[k], target.Field(k));
}

}  // namespace quillorn
