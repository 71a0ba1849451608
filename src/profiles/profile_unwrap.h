// The unwrap rule, by which every consumer takes a raw profile value into its
// target (an editor box, a field of the active profile).
#pragma once

#include <optional>
#include <string>

#include "profiles/profile_format.h"
#include "profiles/site_profile.h"

namespace quillorn {

// A raw value of two or more bytes sets `target` to itself less its first and
// its last byte; a shorter or missing one leaves `target` as it was. True when
// `target` was set.
bool UnwrapRawValue(const std::optional<std::string>& raw, std::string& target);

// Raw values 1 to 7 into the seven fields in field order, each by the unwrap
// rule; values 8 to 10 are not used.
void ApplyRawValues(const RawProfileValues& raw, SiteProfile& target);

}  // namespace quillorn
