// The part of the program-wide state that the profile dialogs share with the
// rest of the program: the active profile with its form choices, what the
// editor's OK does, and where the profiles' passwords are kept.
#pragma once

#include <cstdint>
#include <memory>

#include "profiles/form_choices.h"
#include "profiles/profile_passwords.h"
#include "profiles/site_profile.h"

namespace quillorn {

struct ProfileState {
  // What the profile editor's OK does (profile_mode.h): 1 nothing chosen yet,
  // 2 add, 3 edit.
  int32_t ProfileMode = 0;
  // The profile the form filler writes; empty until the user confirms one.
  SiteProfile ActiveProfile;
  // The active profile's category, affiliate and password choices, which the
  // form filler also writes; set with it from the same file.
  FormChoices ActiveChoices;
  // Whether the user has confirmed a profile yet.
  bool ProfileChosen = false;
  // How many times a profile was chosen: a password that arrives for a choice
  // that another has followed is not used.
  uint64_t Choices = 0;
  // The profiles' passwords: the keyring's, or held for this run. Shared by
  // copies of the state; a new state starts without a keyring.
  std::shared_ptr<ProfilePasswords> Passwords = std::make_shared<ProfilePasswords>();
};

}  // namespace quillorn
