/*
 * Turns a profile and its choices into records and parses such records back into raw values. The
 * parser goes by braces alone and leaves the quotes in the values, which is why ValuesWithBraces
 * lists the texts that would not survive the round trip. A value's number is just its place in the
 * file, so the order of the records must not change.
 */
#include "profiles/profile_format.h"

#include "base/text_file.h"

namespace quillorn {

int RawProfileValues::Count() const {
  int count = 0;
  while (count < kMaxCount && values[count].has_value()) ++count;
  return count;
}

// The opening test comes first, so a line with both braces starts a value.
void ProfileLineParser::Feed(std::string_view line) {
  if (line.find('{') != std::string_view::npos) {
    text_.clear();
    lines_ = 0;
    return;
  }
  if (line.find('}') != std::string_view::npos) {
    ++closings_;
    // The count goes on past ten, so an eleventh closing line cannot overwrite the tenth value.
    if (closings_ <= RawProfileValues::kMaxCount) values_.values[closings_ - 1] = text_;
    return;
  }
  ++lines_;
  // Tests the line count, not whether the text is empty: an empty line followed by "b" must give
  // "\r\nb".
  if (lines_ > 1) text_ += "\r\n";
  text_ += line;
}

RawProfileValues ParseProfileText(std::string_view bytes) {
  ProfileLineParser parser;
  for (const std::string& line : SplitLines(bytes)) parser.Feed(line);
  return parser.Values();
}

namespace {

void AppendRecord(std::string& bytes, const std::string& value) {
  bytes += "\"{\"\r\n\"";
  bytes += value;
  bytes += "\"\r\n\"}\"\r\n";
}

}  // namespace

std::string FormatProfileFile(const SiteProfile& profile, const FormChoices& choices,
                              FilePassword password) {
  std::string bytes;
  for (int k = 0; k < SiteProfile::kFieldCount; ++k) AppendRecord(bytes, profile.Field(k));
  // The password is the keyring's: value 10 is empty, but for one that only
  // an earlier version's file keeps.
  const bool kept_in_file = password == FilePassword::kKeptInFile && !choices.Password.empty();
  // One non-empty choice brings all three records, empty ones included, so a password kept in the
  // file is value 10 even without a category or affiliate text.
  if (!choices.CategoryOption.empty() || !choices.AffOption.empty() || kept_in_file) {
    AppendRecord(bytes, choices.CategoryOption);
    AppendRecord(bytes, choices.AffOption);
    AppendRecord(bytes, kept_in_file ? choices.Password : std::string());
  }
  return bytes;
}

std::vector<int> ValuesWithBraces(const SiteProfile& profile, const FormChoices& choices) {
  const auto braced = [](const std::string& value) {
    return value.find_first_of("{}") != std::string::npos;
  };
  std::vector<int> found;
  for (int k = 0; k < SiteProfile::kFieldCount; ++k) {
    if (braced(profile.Field(k))) found.push_back(k);
  }
  if (braced(choices.CategoryOption)) found.push_back(SiteProfile::kFieldCount);
  if (braced(choices.AffOption)) found.push_back(SiteProfile::kFieldCount + 1);
  return found;
}

}  // namespace quillorn
