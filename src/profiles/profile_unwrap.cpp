/*
 * Carries raw profile values into the active profile and its form choices: a field changes only
 * where its value unwraps, while a choice is emptied first.
 */
#include "profiles/profile_unwrap.h"

namespace quillorn {

bool UnwrapRawValue(const std::optional<std::string>& raw, std::string& target) {
  if (!raw.has_value() || raw->size() < 2) return false;
  // The size test above keeps this count from wrapping below zero; a two-byte value empties the
  // target and still returns true.
  target.assign(*raw, 1, raw->size() - 2);
  return true;
}

void ApplyRawValues(const RawProfileValues& raw, SiteProfile& target) {
  for (int k = 0; k < SiteProfile::kFieldCount; ++k) UnwrapRawValue(raw.values[k], target.Field(k));
}

void ApplyChoiceValues(const RawProfileValues& raw, FormChoices& target) {
  for (int k = 0; k < FormChoices::kCount; ++k) {
    target.Choice(k).clear();
    UnwrapRawValue(raw.values[SiteProfile::kFieldCount + k], target.Choice(k));
  }
}

void ActivateProfile(const RawProfileValues& raw, ProfileState& state) {
  if (raw.Count() == 0) return;
  ApplyRawValues(raw, state.ActiveProfile);
  ApplyChoiceValues(raw, state.ActiveChoices);
  state.ProfileChosen = true;
}

}  // namespace quillorn
