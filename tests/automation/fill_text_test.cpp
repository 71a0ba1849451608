#include "automation/fill_text.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

TEST(UpperCase, MapsEachCharacterToItsSimpleUpperCase) {
  struct Case {
    std::string_view text;
    std::string_view upper;
  } cases[] = {
      {"", ""},
      {"site_name-1 [x]", "SITE_NAME-1 [X]"},
      {"MiXeD", "MIXED"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},  // été -> ÉTÉ
      {"\xC3\x9F", "\xC3\x9F"},                    // ß stays one character
      {"l\xC4\xB1nk", "LINK"},                     // dotless ı -> I
      {"\xC9\x90", "\xE2\xB1\xAF"},                // ɐ -> Ɐ: the encoding grows
      {"a\xFF"
       "b\xC3",
       "A\xFF"
       "B\xC3"},                           // invalid and cut-off bytes kept
      {"\xED\xA0\x80x", "\xED\xA0\x80X"},  // an encoded surrogate is invalid
      {"\xC0\xE1", "\xC0\xE1"},            // an overlong "a" is not an "a"
      {std::string_view("a\0b", 3), std::string_view("A\0B", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(UpperCase(c.text), c.upper) << c.text;
}

TEST(Contains, EmptyHaystackContainsNothing) {
  EXPECT_FALSE(Contains("", ""));
  EXPECT_FALSE(Contains("", "CAT"));
  EXPECT_TRUE(Contains("X", ""));
  EXPECT_TRUE(Contains("SCATTER", "CAT"));
  EXPECT_TRUE(Contains("CAT", "CAT"));
  EXPECT_FALSE(Contains("CA", "CAT"));
  EXPECT_FALSE(Contains("cat", "CAT"));  // the caller upper-cases
}

}  // namespace
}  // namespace quillorn
