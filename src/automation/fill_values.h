// What the form filler writes into a page: the active profile and its form
// choices (the password and the texts sought in category and affiliate
// lists), all empty until the user chooses a profile. The password goes only
// to the site of the directory the user opened last.
#pragma once

#include <string>

#include "profiles/site_profile.h"

namespace quillorn {

struct FillValues {
  SiteProfile ActiveProfile;
  // Written into fields whose name contains "PASS", in the documents whose
  // origin is on PasswordSite's site and nowhere else.
  std::string Password;
  // The address of the directory whose site may be given the password; empty
  // when no page may. Where the password may not go, fields whose name
  // contains "PASS" are left exactly as the page has them.
  std::string PasswordSite;
  // Sought among the option texts of lists whose name contains "CAT"; the
  // empty text is found in every non-empty option text.
  std::string CategoryOption;
  // Likewise for lists whose name contains "AFF".
  std::string AffOption;

  bool operator==(const FillValues&) const = default;
};

}  // namespace quillorn
