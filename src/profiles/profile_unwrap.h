// The unwrap rule, by which every consumer takes a raw profile value into its
// target (an editor box, a field of the active profile, a form choice).
#pragma once

#include <optional>
#include <string>

#include "profiles/form_choices.h"
#include "profiles/profile_format.h"
#include "profiles/profile_state.h"
#include "profiles/site_profile.h"

namespace quillorn {

// A raw value of two or more bytes sets `target` to itself less its first and
// its last byte; a shorter or missing one leaves `target` as it was. True when
// `target` was set.
bool UnwrapRawValue(const std::optional<std::string>& raw, std::string& target);

// Raw values 1 to 7 into the seven fields in field order, each by the unwrap
// rule; values 8 to 10 are the form choices (ApplyChoiceValues).
void ApplyRawValues(const RawProfileValues& raw, SiteProfile& target);

// Raw values 8 to 10 into CategoryOption, AffOption and Password, each by the
// unwrap rule, except that a value the file lacks (or one too short to
// unwrap) empties its choice: the choices of one profile never stay behind
// when another is chosen.
void ApplyChoiceValues(const RawProfileValues& raw, FormChoices& target);

// What choosing a profile does to the active profile and its choices: the
// seven fields by ApplyRawValues, the choices by ApplyChoiceValues, and the
// profile counts as chosen. A file that gave no values at all (it could not
// be read) changes nothing: the profile chosen before, if any, stays whole.
void ActivateProfile(const RawProfileValues& raw, ProfileState& state);

}  // namespace quillorn
