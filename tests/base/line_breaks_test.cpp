/*
 * Checks both conversions of line ends: a CR LF already there is not doubled, and a CR without a
 * following LF stays as it is.
 */
#include "base/line_breaks.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

TEST(LineBreaks, ConvertBetweenFilesAndTextViews) {
  EXPECT_EQ(ToCrLf("a\nb\r\nc\n"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(ToCrLf("\n"), "\r\n");
  EXPECT_EQ(ToLf("a\r\nb\rc\r\n"), "a\nb\rc\n");
  EXPECT_EQ(ToLf("\r\nfirst line empty"), "\nfirst line empty");
  EXPECT_EQ(ToLf("ends in CR\r"), "ends in CR\r");
  EXPECT_EQ(ToCrLf("\nfirst line empty"), "\r\nfirst line empty");
  EXPECT_EQ(ToCrLf(ToLf("line one\r\nline two")), "line one\r\nline two");
}

}  // namespace
}  // namespace quillorn
