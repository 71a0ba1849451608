// What a profile chooses for the parts of a directory's form that its seven
// fields do not fill: the text sought among the options of category lists,
// the same for affiliate lists, and the password for fields that ask for one.
// The profile file keeps the first two as its values 8 and 9, after the seven
// fields, and only when one of them is not empty; its value 10 is the
// password's place, always written empty.
#pragma once

#include <array>
#include <string>

namespace quillorn {

struct FormChoices {
  // Sought, upper-cased, in the option texts of lists whose name holds "CAT".
  std::string CategoryOption;
  // Likewise for lists whose name holds "AFF".
  std::string AffOption;
  // Given to fields whose name holds "PASS", on the site of the directory
  // opened last. The user's secret: the keyring keeps it (profile_passwords.h),
  // no profile file holds it, and it is shown or logged nowhere else.
  std::string Password;

  static constexpr int kCount = 3;
  // Choice k (0-based) in file order: CategoryOption, AffOption, Password.
  std::string& Choice(int k);
  const std::string& Choice(int k) const;

  bool operator==(const FormChoices&) const = default;
};

inline std::string& FormChoices::Choice(int k) {
  std::array<std::string*, kCount> choices{&CategoryOption, &AffOption, &Password};
  return *choices.at(k);
}

inline const std::string& FormChoices::Choice(int k) const {
  return const_cast<FormChoices*>(this)->Choice(k);
}

}  // namespace quillorn
