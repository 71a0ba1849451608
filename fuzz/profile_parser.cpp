// Fuzz target: the profile reader's line parser and the profile file layout.
//
// 1. Any bytes, read as a profile file, give at most ten values, filled from
//    the first on, each made only of the file's lines.
// 2. The bytes, cut at NUL bytes into seven field values and made writable
//    (no braces, every line break a CR LF), are written in the file layout
//    and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "profiles/profile_format.h"
#include "profiles/profile_unwrap.h"
#include "profiles/site_profile.h"

namespace {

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

  SiteProfile profile;
  size_t begin = 0;
  for (int k = 0; k < SiteProfile::kFieldCount && begin <= size; ++k) {
    size_t end = bytes.find('\0', begin);
    if (end == std::string_view::npos) end = size;
    profile.Field(k) = Writable(bytes.substr(begin, end - begin));
    begin = end + 1;
  }
  const RawProfileValues back = quillorn::ParseProfileText(quillorn::FormatProfileFile(profile));
  Check(back.Count() == SiteProfile::kFieldCount, "a written file does not hold seven values");
  SiteProfile read{"-", "-", "-", "-", "-", "-", "-"};
  quillorn::ApplyRawValues(back, read);
  Check(read == profile, "a written profile reads back changed");
  return 0;
}
