// The reader's state machine, run over small files on disk, and the unwrap
// rule that takes its raw values into a profile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "profiles/profile_file.h"
#include "profiles/profile_format.h"
#include "profiles/profile_unwrap.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using ::quillorn::testing::TempFolder;
using ::quillorn::testing::WriteFile;
using namespace std::string_literals;

// Writes small byte strings to a temporary folder, reads them back as raw values, and follows
// those values into a profile and its form choices. Reader tests compare raw text, in which the
// quotes of the file are still present; the later tests apply the same kind of values and check
// the unwrapped result. Records builds regular input, while odd input is spelled out in the tests.
// Filled turns the fixed array of optional values into a plain list, so that a case can state just
// the values it expects.
std::vector<std::string> Filled(const RawProfileValues& raw) {
  std::vector<std::string> values;
  for (int k = 0; k < raw.Count(); ++k) values.push_back(*raw.values[k]);
  // The slots from Count() up must be empty; a value stored behind a gap would otherwise be missed
  // by the comparison of lists.
  for (int k = raw.Count(); k < RawProfileValues::kMaxCount; ++k) {
    EXPECT_FALSE(raw.values[k].has_value()) << "value " << k + 1 << " after a gap";
  }
  return values;
}

// Numbers the values from 1, so "v8" is the eighth value of the file. Each record is three lines:
// a quoted opening brace, the quoted value and a quoted closing brace. A count of 0 gives an empty
// string.
std::string Records(int count) {
  std::string bytes;
  for (int k = 1; k <= count; ++k) bytes += "\"{\"\r\n\"v" + std::to_string(k) + "\"\r\n\"}\"\r\n";
  return bytes;
}

// The expected values are raw: quotes stay on, and line breaks inside a value stay as CR LF. The
// bytes are a std::string because one case holds a NUL, which would end a plain C string.
struct ReaderCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> values;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its description;
// without it the parameter would be dumped as raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.what; }

class ReaderStateMachine : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderStateMachine, StoresTheValuesOfTheFile) {
  const ReaderCase& c = GetParam();
  TempFolder folder;
  WriteFile(folder / "p.txt", c.bytes);
  EXPECT_EQ(Filled(ReadProfileFile(folder.path(), "p")), c.values);
  // The in-memory parser, which the fuzz target drives, agrees with the file reader.
  EXPECT_EQ(Filled(ParseProfileText(c.bytes)), c.values);
}

// The cases rest on three rules. An opening brace anywhere in a line empties the gathered text,
// and wins over a closing one. A closing brace stores the text but does not empty it. So in the
// early-close case, "two}" stores "one with its leading quote, the real closing line stores the
// same text again as the second value, and x moves to third place.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderStateMachine,
    ::testing::Values(
        ReaderCase{"an empty file", "", {}},
        ReaderCase{"an opening brace in a value line drops what was gathered",
                   "\"{\"\r\n\"line one\r\nsee {this}\"\r\n\"}\"\r\n",
                   {""}},
        ReaderCase{"a closing brace in a value line closes early and shifts later values",
                   "\"{\"\r\n\"one\r\ntwo}\"\r\n\"}\"\r\n\"{\"\r\n\"x\"\r\n\"}\"\r\n",
                   {"\"one", "\"one", "\"x\""}},
        ReaderCase{"lines after a closing line join that value if another closing line follows",
                   "\"{\"\r\n\"a\"\r\n\"}\"\r\nstray\r\n\"}\"\r\n",
                   {"\"a\"", "\"a\"\r\nstray"}},
        ReaderCase{"lines between a closing and the next opening line are dropped",
                   "\"{\"\r\n\"a\"\r\n\"}\"\r\nstray\r\n\"{\"\r\n\"b\"\r\n\"}\"\r\n",
                   {"\"a\"", "\"b\""}},
        ReaderCase{"a line with both braces is an opening line",
                   "\"{\"\r\n\"a\"\r\n\"}{\"\r\n\"b\"\r\n\"}\"\r\n",
                   {"\"b\""}},
        ReaderCase{
            "a closing line before any opening line stores the empty text", "\"}\"\r\n", {""}},
        ReaderCase{"bare LF line ends, and a last line without a line end",
                   "\"{\"\n\"a\"\n\"}\"\n\"{\"\r\n\"b\r\nc\"\r\n\"}\"",
                   {"\"a\"", "\"b\r\nc\""}},
        ReaderCase{"a lone CR and a NUL byte stay part of the line",
                   "\"{\"\r\n\"a\rb\0c\"\r\n\"}\"\r\n"s,
                   {"\"a\rb\0c\""s}},
        ReaderCase{"values after the tenth are dropped",
                   Records(12),
                   {"\"v1\"", "\"v2\"", "\"v3\"", "\"v4\"", "\"v5\"", "\"v6\"", "\"v7\"", "\"v8\"",
                    "\"v9\"", "\"v10\""}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, and they must be
      // unique, so two descriptions may not differ in punctuation alone.
      std::string name = info.param.what;
      for (char& c : name) {
        // The cast matters because std::isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(ReadProfileFile, GivesNoValuesWhenThereIsNoFileToRead) {
  TempFolder folder;
  // A folder with a profile's file name: the path exists, yet there is no file content to read.
  std::filesystem::create_directory(folder / "folder.txt");
  EXPECT_EQ(ReadProfileFile(folder.path(), "missing").Count(), 0);
  EXPECT_EQ(ReadProfileFile(folder / "no-such-folder", "p").Count(), 0);
  EXPECT_EQ(ReadProfileFile(folder.path(), "folder").Count(), 0);
}

// A missing raw value and an empty one are separate cases, although both leave the target as it
// was.
struct UnwrapCase {
  std::optional<std::string> raw;
  std::string expected;  // starting from "old"
};

// The bytes taken off need not be quotes: "Title" becomes "itl". Two bytes are the shortest input
// that sets the target, and they set it to the empty string.
TEST(UnwrapRawValue, TakesOffTheFirstAndLastByteOrLeavesTheTarget) {
  const std::vector<UnwrapCase> cases = {
      {std::nullopt, "old"},
      {"", "old"},
      {"\"", "old"},
      {"\"\"", ""},
      {"ab", ""},
      {"\"a\"b\"", "a\"b"},
      {"Title", "itl"},
      {"\"x\r\ny\"", "x\r\ny"},
  };
  for (const UnwrapCase& c : cases) {
    std::string target = "old";
    bool set = UnwrapRawValue(c.raw, target);
    EXPECT_EQ(target, c.expected) << "raw " << c.raw.value_or("(missing)");
    // The return value tells an emptied target from an untouched one: two quotes give true and an
    // empty target, one quote gives false and "old".
    EXPECT_EQ(set, c.raw.has_value() && c.raw->size() >= 2);
  }
}

// Seven different, non-empty fields, so that a field which was overwritten, emptied or swapped
// with another shows in the comparison.
SiteProfile Previous() {
  return {"Old",       "http://old",      "old desc",        "old keys",
          "Old Owner", "old@example.org", "http://old/links"};
}

TEST(ApplyRawValues, AFileWithFiveValuesChangesOnlyTheFirstFiveFields) {
  TempFolder folder;
  WriteFile(folder / "five.txt", Records(5));
  ProgramState state;
  state.ActiveProfile = Previous();
  ApplyRawValues(ReadProfileFile(folder.path(), "five"), state.ActiveProfile);
  EXPECT_EQ(state.ActiveProfile,
            (SiteProfile{"v1", "v2", "v3", "v4", "v5", "old@example.org", "http://old/links"}));
}

// Two limits apply in turn: the parser keeps ten of the twelve records, and the profile takes the
// first seven of those.
TEST(ApplyRawValues, UsesOnlyTheFirstSevenOfTenValues) {
  SiteProfile profile = Previous();
  ApplyRawValues(ParseProfileText(Records(12)), profile);
  EXPECT_EQ(profile, (SiteProfile{"v1", "v2", "v3", "v4", "v5", "v6", "v7"}));
}

// Choices come from values eight to ten. Unlike a profile field, a choice whose value is missing
// or too short is emptied, so nothing of the previous profile's choices stays behind.
TEST(ApplyChoiceValues, SetsWhatTheFileGivesAndEmptiesTheRest) {
  struct Case {
    const char* what;
    std::string bytes;
    FormChoices expected;  // starting from the choices of another profile
  } cases[] = {
      {"seven values", Records(7), {}},
      {"eight values", Records(8), {"v8", "", ""}},
      {"nine values", Records(9), {"v8", "v9", ""}},
      {"ten values", Records(10), {"v8", "v9", "v10"}},
      {"twelve values", Records(12), {"v8", "v9", "v10"}},
      {"values too short to unwrap",
       Records(7) + "\"{\"\r\nx\r\n\"}\"\r\n\"{\"\r\n\"}\"\r\n\"{\"\r\n\"p\"\r\n\"}\"\r\n",
       {"", "", "p"}},
  };
  for (const Case& c : cases) {
    // Filled in beforehand, because emptying could not be seen on choices that start out empty.
    FormChoices choices{"Arts", "Partner", "secret"};
    ApplyChoiceValues(ParseProfileText(c.bytes), choices);
    EXPECT_EQ(choices, c.expected) << c.what;
  }
}

TEST(ActivateProfile, TakesFieldsAndChoicesButAFileWithoutValuesChangesNothing) {
  TempFolder folder;
  WriteFile(folder / "nine.txt", Records(9));
  WriteFile(folder / "empty.txt", "");
  ProgramState state;
  state.ActiveProfile = Previous();
  state.ActiveChoices = {"Arts", "Partner", "secret"};

  // Runs before the readable file is activated, while ProfileChosen is still false; afterwards the
  // last check in this loop could not hold.
  for (const char* unreadable : {"empty", "missing"}) {
    ActivateProfile(ReadProfileFile(folder.path(), unreadable), state);
    EXPECT_EQ(state.ActiveProfile, Previous()) << unreadable;
    EXPECT_EQ(state.ActiveChoices, (FormChoices{"Arts", "Partner", "secret"})) << unreadable;
    EXPECT_FALSE(state.ProfileChosen) << unreadable;
  }
  ActivateProfile(ReadProfileFile(folder.path(), "nine"), state);
  EXPECT_EQ(state.ActiveProfile, (SiteProfile{"v1", "v2", "v3", "v4", "v5", "v6", "v7"}));
  // The third choice ends up empty rather than "secret", since nine values leave the tenth
  // missing.
  EXPECT_EQ(state.ActiveChoices, (FormChoices{"v8", "v9", ""}));
  EXPECT_TRUE(state.ProfileChosen);
}

// The line with {this} counts as an opening line, so the third value is stored empty. That is
// under two bytes, and the old description stays.
TEST(ApplyRawValues, AnEmptyRawValueFromABraceInAValueLeavesTheField) {
  SiteProfile profile = Previous();
  ApplyRawValues(ParseProfileText("\"{\"\r\n\"T\"\r\n\"}\"\r\n\"{\"\r\n\"u\"\r\n\"}\"\r\n"
                                  "\"{\"\r\n\"see {this}\"\r\n\"}\"\r\n"),
                 profile);
  EXPECT_EQ(profile.Title, "T");
  EXPECT_EQ(profile.Url, "u");
  EXPECT_EQ(profile.Description, "old desc");
}

// The braces here stand without quotes and the line ends are bare LF, and the reader still finds
// three values. Unwrapping then cuts real text: "My Site" becomes "y Sit", and the address loses
// its first letter and its closing slash.
TEST(ApplyRawValues, HandWrittenValuesWithoutQuotesLoseTheirFirstAndLastCharacter) {
  TempFolder folder;
  WriteFile(folder / "hand.txt", "{\nMy Site\n}\n{\nhttp://example.org/\n}\n{\nA\n}\n");
  SiteProfile profile = Previous();
  ApplyRawValues(ReadProfileFile(folder.path(), "hand"), profile);
  EXPECT_EQ(profile.Title, "y Sit");
  EXPECT_EQ(profile.Url, "ttp://example.org");
  EXPECT_EQ(profile.Description, "old desc");  // "A" is too short to unwrap
  EXPECT_EQ(profile.Keywords, "old keys");
}

}  // namespace
}  // namespace quillorn
