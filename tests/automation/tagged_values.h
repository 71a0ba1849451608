// Fill values in which every value names where it came from: a field that
// holds "T" was written by the Title rule, "P" by the password rule, and so on.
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
  return v;
}

}  // namespace quillorn::testing
