// What a profile chooses for the parts of a directory's form that its seven
// fields do not fill: the text sought among the options of category lists,
// the same for affiliate lists, and the password for fields that ask for one.
// The profile file keeps them as its values 8, 9 and 10, after the seven
// fields, and only when one of them is not empty.
#pragma once

#include <array>
#include <string>

namespace quillorn {

struct FormChoices {
  // Sought, upper-cased, in the option texts of lists whose name holds "CAT".
  std::string CategoryOption;
  // Likewise for lists whose name holds "AFF".
  std::string AffOption;
  // Given to fields whose name holds "PASS". The user's secret: it is kept in
  // the profile file and sent to the page, and shown or logged nowhere else.
  std::string Password;

  static constexpr int kCount = 3;
  // Choice k (0-based) in file order: CategoryOption, AffOption, Password.
  std::string& Choice(int k);
  const std::string& Choice(int k) const;
  // Whether there is nothing to keep: a profile file then holds the seven
  // fields only.
  bool Empty() const { return CategoryOption.empty() && AffOption.empty() && Password.empty(); }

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
