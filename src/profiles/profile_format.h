// The bytes of a profile file: 21 lines, three for each of the seven fields
// in field order (an opening line "{" in quotes, the value in quotes, a
// closing line "}" in quotes), every line ending in CR LF; then, when the
// profile has a category or affiliate choice, three more records for the
// choices (30 lines). The third of them, value 10, is the password, which
// the program keeps in the keyring and writes empty (FilePassword); an earlier
// version kept the password there, and such a file is read as it stands. Values
// are written unchanged between their quotes, so a multi-line value spans
// several lines. A reader that takes ten values and uses seven reads both.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profiles/form_choices.h"
#include "profiles/site_profile.h"

namespace quillorn {

// What a reader got from a profile file: up to ten values, each still wrapped
// in whatever first and last bytes the file gave it (normally its quotes).
struct RawProfileValues {
  static constexpr int kMaxCount = 10;
  // values[k] is value number k + 1; empty where the file filled none. Values
  // are filled from the first on, so the filled ones are 1 to Count().
  std::array<std::optional<std::string>, kMaxCount> values;

  int Count() const;
  bool operator==(const RawProfileValues&) const = default;
};

// The reader's state machine, fed one line at a time (without its line end).
// A line holding "{" starts a value afresh; otherwise a line holding "}"
// stores the text gathered so far as the next value (the text is kept, so a
// further closing line stores it again); any other line is added to the text,
// joined to the lines before it by CR LF. Values after the tenth are dropped.
class ProfileLineParser {
 public:
  void Feed(std::string_view line);
  const RawProfileValues& Values() const { return values_; }

 private:
  std::string text_;       // the lines gathered since the last opening line
  uint64_t lines_ = 0;     // how many lines `text_` holds
  uint64_t closings_ = 0;  // closing lines seen, stored or not
  RawProfileValues values_;
};

// Runs the state machine over file bytes held in memory, split into lines as
// the file reader splits them (LF or CR LF; a lone CR stays in its line).
RawProfileValues ParseProfileText(std::string_view bytes);

// Whether a file written for a profile holds its password as value 10, as an
// earlier version wrote it. The program leaves it out: the keyring keeps it.
// Only a password that an earlier version's file alone holds, while no keyring
// keeps it, stays in the file when the file is written again (it cannot hold a
// brace: it was read from a file).
enum class FilePassword { kLeftOut, kKeptInFile };

// The exact bytes of the file for `profile` and its `choices`: the seven
// fields, then CategoryOption, AffOption and an empty value 10 unless the
// first two are empty. choices.Password is written only with kKeptInFile, and
// then as value 10 whatever the first two are.
std::string FormatProfileFile(const SiteProfile& profile, const FormChoices& choices = {},
                              FilePassword password = FilePassword::kLeftOut);

// The values of `profile` and its `choices` that a profile file cannot carry,
// by number less one (0 to 6 the seven fields, 7 CategoryOption, 8
// AffOption), in that order: those holding "{" or "}", since the reader takes
// any line with a brace for a record's opening or closing line. The password
// is never written, so it may hold any byte.
std::vector<int> ValuesWithBraces(const SiteProfile& profile, const FormChoices& choices);

}  // namespace quillorn
