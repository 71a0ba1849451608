// Fill values in which every value names where it came from: a field that
// holds "T" was written by the Title rule, "P" by the password rule, and so on.
// The password may go to the site of www.directory.example, the fake page's.
#pragma once

#include "automation/fill_values.h"

namespace quillorn::testing {

inline FillValues TaggedValues() {
  FillValues v;
  v.ActiveProfile = {.Title = "T",
                     .Url = "U",
                     .Description = "D",
                     .Keywords = "K",
                     .OwnerName = "N",
                     .OwnerEmail = "E",
                     .ReciprocalUrl = "R"};
  v.Password = "P";
  v.PasswordSite = "https://www.directory.example/submit.php";
  return v;
}

}  // namespace quillorn::testing
