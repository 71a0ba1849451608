// Fuzz target: the profile reader's line parser and the profile file layout.
//
// 1. Any bytes, read as a profile file, give at most ten values, filled from
//    the first on, each made only of the file's lines.
// 2. The bytes, cut at NUL bytes into seven field values and three form
//    choices and made writable (no braces, every line break a CR LF), are
//    written in the file layout and read back unchanged, but for the
//    password, which no file holds: seven values when the category and
//    affiliate choices are empty, ten when they are not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "profiles/form_choices.h"
#include "profiles/profile_format.h"
#include "profiles/profile_unwrap.h"
#include "profiles/site_profile.h"

namespace {

using quillorn::FormChoices;
using quillorn::RawProfileValues;
using quillorn::SiteProfile;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "profile_parser: %s\n", what);
    std::abort();
  }
}

// The value as the file can carry it: a brace would be taken for an opening
// or closing line, and a bare LF comes back as CR LF.
std::string Writable(std::string_view text) {
  std::string value;
  for (char c : text) {
    if (c == '{' || c == '}') continue;
    if (c == '\n' && (value.empty() || value.back() != '\r')) value += '\r';
    value += c;
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const RawProfileValues raw = quillorn::ParseProfileText(bytes);
  const int count = raw.Count();
  for (int k = 0; k < RawProfileValues::kMaxCount; ++k) {
    Check(raw.values[k].has_value() == (k < count), "values are filled from the first on");
    // Lines joined by CR LF: at most two bytes for each byte of the file.
    if (k < count) Check(raw.values[k]->size() <= 2 * size, "a value is longer than its lines");
  }

  // Whatever the file holds, choosing it leaves no choice of a profile
  // before: "-" stays only where the file's own value unwraps to "-".
  FormChoices taken{"-", "-", "-"};
  quillorn::ApplyChoiceValues(raw, taken);
  for (int c = 0; c < FormChoices::kCount; ++c) {
    const auto& value = raw.values[SiteProfile::kFieldCount + c];
    const bool gives_dash = value.has_value() && value->size() == 3 && (*value)[1] == '-';
    Check(taken.Choice(c) != "-" || gives_dash, "a choice the file does not give stays");
  }

  SiteProfile profile;
  FormChoices choices;
  size_t begin = 0;
  for (int k = 0; k < SiteProfile::kFieldCount + FormChoices::kCount && begin <= size; ++k) {
    size_t end = bytes.find('\0', begin);
    if (end == std::string_view::npos) end = size;
    std::string& target = k < SiteProfile::kFieldCount
                              ? profile.Field(k)
                              : choices.Choice(k - SiteProfile::kFieldCount);
    target = Writable(bytes.substr(begin, end - begin));
    begin = end + 1;
  }
  const RawProfileValues back =
      quillorn::ParseProfileText(quillorn::FormatProfileFile(profile, choices));
  const bool with_choices = !choices.CategoryOption.empty() || !choices.AffOption.empty();
  Check(back.Count() == SiteProfile::kFieldCount + (with_choices ? FormChoices::kCount : 0),
        "a written file does not hold seven values, or ten with choices");
  SiteProfile read{"-", "-", "-", "-", "-", "-", "-"};
  quillorn::ApplyRawValues(back, read);
  Check(read == profile, "a written profile reads back changed");
  FormChoices read_choices{"-", "-", "-"};
  quillorn::ApplyChoiceValues(back, read_choices);
  choices.Password.clear();
  Check(read_choices == choices, "written choices read back changed, or the password was written");
  return 0;
}
