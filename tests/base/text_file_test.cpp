/*
 * Checks reading a text file as lines, the line reader beneath a caller's own loop, and appending
 * to a file. A line ends at LF or CR LF, and appending keeps to the same rule when it decides
 * whether the last line still needs an end. Failures come back as results that the tests inspect.
 */
#include "base/text_file.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// value() throws when the file could not be read, which fails the calling test.
std::vector<std::string> LinesOf(const std::string& bytes) {
  TempFolder folder;
  WriteFile(folder / "f.txt", bytes);
  return ReadLines(folder / "f.txt").value();
}

TEST(ReadLines, SplitsAtLineFeedsWithOrWithoutCarriageReturn) {
  using V = std::vector<std::string>;
  // A line end closes a line and opens no further one: "a\r\n" is one line, and "a\r\n\r\n" is
  // two, the second empty. One CR at most is taken off before the LF, so "a\r\r\nb" keeps a CR in
  // its first line.
  struct Case {
    std::string bytes;
    V lines;
  } cases[] = {
      {"", V{}},
      {"a", V{"a"}},
      {"a\r\n", V{"a"}},
      {"a\r\nb", V{"a", "b"}},
      {"a\nb\n", V{"a", "b"}},
      {"\r\n", V{""}},
      {"a\r\n\r\n", V{"a", ""}},
      {"a\rb\r", V{"a\rb\r"}},  // a lone CR stays in the line
      {"a\r\r\nb", V{"a\r", "b"}},
      {std::string("x\0y\n", 4), V{std::string("x\0y", 3)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinesOf(c.bytes), c.lines) << c.bytes;
    EXPECT_EQ(SplitLines(c.bytes), c.lines) << c.bytes;
  }
}

TEST(ReadLines, LinesLongerThanTheReadBufferComeWhole) {
  // 300 KiB is 307,200 characters. The second line has one more and no line end, so a line that
  // runs to the end of the file is covered too.
  const std::string big(300 * 1024, 'x');
  const auto lines = LinesOf(big + "\r\n" + big + "y");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], big);
  EXPECT_EQ(lines[1], big + "y");
}

TEST(ReadLines, MissingFileOrFolderGivesNothing) {
  TempFolder folder;
  EXPECT_FALSE(ReadLines(folder / "absent.txt"));
  // The folder exists, unlike the file above, so existing is not enough to be read.
  EXPECT_FALSE(ReadLines(folder.path()));
}

TEST(LineReader, TellsAReadFailureFromTheEndOfTheFile) {
  LineReader reader;
  std::string line;
  // A regular file whose first bytes cannot be read: the process's own memory
  // at address 0.
  ASSERT_TRUE(reader.Open("/proc/self/mem"));
  // Next returns false both at the end and on a failure; Failed tells the two apart afterwards.
  EXPECT_FALSE(reader.Next(line));
  EXPECT_TRUE(reader.Failed());

  TempFolder folder;
  WriteFile(folder / "one.txt", "only line");
  LineReader whole;
  ASSERT_TRUE(whole.Open(folder / "one.txt"));
  EXPECT_TRUE(whole.Next(line));
  EXPECT_FALSE(whole.Next(line));
  EXPECT_FALSE(whole.Failed());
}

TEST(AppendToFile, CreatesAndAppends) {
  TempFolder folder;
  ASSERT_TRUE(AppendToFile(folder / "a.txt", "one\r\n"));
  ASSERT_TRUE(AppendToFile(folder / "a.txt", "two"));
  EXPECT_EQ(ReadFile(folder / "a.txt"), "one\r\ntwo");
  const AppendResult missing = AppendToFile(folder / "missing" / "a.txt", "x");
  EXPECT_FALSE(missing);
  // The result also says whether the file was left untouched, which holds here since nothing could
  // be opened.
  EXPECT_TRUE(missing.file_as_before);
  EXPECT_FALSE(missing.error.empty());
}

TEST(AppendToFile, ALastLineWithoutALineEndIsEndedFirst) {
  struct Case {
    std::string before;  // "<none>": no file
    std::string after;
  } cases[] = {
      {"<none>", "new\r\n"},         {"", "new\r\n"},           {"old\r\n", "old\r\nnew\r\n"},
      {"old\n", "old\nnew\r\n"},     {"old", "old\r\nnew\r\n"}, {"\r\nold", "\r\nold\r\nnew\r\n"},
      {"old\r", "old\r\r\nnew\r\n"},  // a lone CR ends no line
  };
  for (const Case& c : cases) {
    TempFolder folder;
    if (c.before != "<none>") WriteFile(folder / "a.txt", c.before);
    ASSERT_TRUE(AppendToFile(folder / "a.txt", "new\r\n")) << c.before;
    EXPECT_EQ(ReadFile(folder / "a.txt"), c.after) << c.before;
    // Whatever the file held before, the appended text must read back as a line of its own and not
    // as the tail of the old one.
    EXPECT_EQ(ReadLines(folder / "a.txt")->back(), "new") << c.before;
  }
  // Nothing to append adds nothing, not even the line end.
  TempFolder folder;
  WriteFile(folder / "a.txt", "old");
  ASSERT_TRUE(AppendToFile(folder / "a.txt", ""));
  EXPECT_EQ(ReadFile(folder / "a.txt"), "old");
}

}  // namespace
}  // namespace quillorn
