// Taking an added link's line out of "addedlinks.txt": the list is read from
// the file as start-up reads it, and the line of the entry removed is taken
// out of the file as it is then.
#include "directories/added_links_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "directories/directory_labels.h"
#include "directories/directory_navigator.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// The list's labels as start-up makes them from `file`.
std::vector<std::string> ListedFrom(const std::filesystem::path& file, DirectoryTable& table) {
  // The built-in labels go in before the file's lines, so a line's entry number is its place in
  // the file plus the count of built-in labels. UpTo and the entry numbers in the cases rest on
  // that order.
  DirectoryLabels labels;
  AddBuiltInLabels(labels);
  std::ostringstream diagnostics;
  AppendAddedLinks(file, table, labels, diagnostics);
  return labels.Take();
}

// The list's added entries from the first up to entry `index`.
std::vector<std::string> UpTo(const std::vector<std::string>& labels, int index) {
  // The built-in labels are skipped because the file has no lines for them. With ten of them,
  // index 12 gives labels 10, 11 and 12: the file's first three lines, the last being the one to
  // remove. An index past the end of the list would read beyond the vector, so callers check it
  // first.
  return {labels.begin() + static_cast<long>(kBuiltInLabels.size()), labels.begin() + index + 1};
}

TEST(AddedLinkLine, TheBuiltInLabelsHaveNoneAndTheEntriesBehindThemTheFilesLinesInOrder) {
  EXPECT_EQ(AddedLinkLine(0), std::nullopt);
  EXPECT_EQ(AddedLinkLine(9), std::nullopt);
  EXPECT_EQ(AddedLinkLine(10), 0u);
  // 3010 - 10 = 3000, counted from zero, is one line further than a full table of 3000 addresses
  // reaches. The line number depends on the list alone, not on the table.
  EXPECT_EQ(AddedLinkLine(3010), 3000u);
}

// Equal lines are told apart by place, not by text: removing entry 12 from a, b, a passes all
// three lines, and the third one goes although the first reads the same.
TEST(RemoveListedLine, TakesOutTheEntrysLineAndKeepsEveryOtherByte) {
  struct Case {
    const char* name;
    std::string before;
    int entry;  // the list's entry removed
    std::string after;
  } cases[] = {
      {"the second of two equal lines", "a\r\nb\r\na\r\n", 12, "a\r\nb\r\n"},
      {"the first of two equal lines", "a\r\nb\r\na\r\n", 10, "b\r\na\r\n"},
      {"between LF and CR LF lines", "a\r\nb\nc\r\n", 11, "a\r\nc\r\n"},
      {"a line ended by LF alone", "a\nb\nc", 10, "b\nc"},
      {"a last line without a line end", "a\r\nb", 11, "a\r\n"},
      {"the line before one without a line end", "a\r\nb", 10, "b"},
      {"the second of two blank lines", "\r\n\r\nx\r\n", 11, "\r\nx\r\n"},
      {"a blank last line", "x\r\n\r\n", 11, "x\r\n"},
      // CR alone ends no line: the whole is one entry, as the list shows it.
      {"lines parted by CR alone", "a\rb\r", 10, ""},
      {"beside CR alone in a line", "a\rb\r\nc\r\n", 11, "a\rb\r\n"},
      {"beside bytes of no encoding", std::string("\xff\xfe\r\nx\0y\r\nz\r\r\n", 13), 10,
       std::string("x\0y\r\nz\r\r\n", 9)},
      {"a line with a CR of its own before CR LF", "a\r\r\nb\r\n", 10, "b\r\n"},
      {"the only line", "http://only.example/\r\n", 10, ""},
  };
  TempFolder folder;
  const auto file = folder / "addedlinks.txt";
  for (const Case& c : cases) {
    WriteFile(file, c.before);
    // A new table for each case keeps the addresses of the case before out of the list made here.
    DirectoryTable table;
    const std::vector<std::string> labels = ListedFrom(file, table);
    ASSERT_LT(c.entry, static_cast<int>(labels.size())) << c.name;
    const RemoveLinkResult result = RemoveListedLine(file, UpTo(labels, c.entry));
    EXPECT_TRUE(result) << c.name << ": " << result.error;
    // The whole file is compared as bytes, so a line end rewritten from LF to CR LF elsewhere in
    // the file would fail the case too.
    EXPECT_EQ(ReadFile(file), c.after) << c.name;
  }
}

TEST(RemoveListedLine, ALineTheTableHadNoRoomForIsStillTheEntrysLine) {
  TempFolder folder;
  const auto file = folder / "addedlinks.txt";
  std::string bytes;
  for (int i = 0; i < 3005; ++i) bytes += "http://l" + std::to_string(i) + ".example/\r\n";
  WriteFile(file, bytes);
  DirectoryTable table;
  const std::vector<std::string> labels = ListedFrom(file, table);
  ASSERT_EQ(table.DirectoryCount(), DirectoryTable::kCapacity);
  // Ten built-in labels and 3005 lines make 3015: the labels go on after the table is full.
  ASSERT_EQ(labels.size(), 3015u);
  ASSERT_TRUE(RemoveListedLine(file, UpTo(labels, 3013)));
  const std::string line = "http://l3003.example/\r\n";
  // The searched text includes the line end, and each number occurs once, so exactly the expected
  // line is cut from the copy.
  bytes.erase(bytes.find(line), line.size());
  EXPECT_EQ(ReadFile(file), bytes);
}

TEST(RemoveListedLine, AFileThatNoLongerHoldsTheLinesListedStaysAsItIs) {
  struct Case {
    const char* name;
    std::string now;  // the file when the entry is removed
  } cases[] = {
      {"the line is gone", "a\r\nc\r\n"},
      {"the line was changed", "a\r\nbb\r\nc\r\n"},
      {"a line before it was changed", "A\r\nb\r\nc\r\n"},
      {"a line was put before it", "z\r\na\r\nb\r\n"},
      {"the file is empty", ""},
  };
  TempFolder folder;
  const auto file = folder / "addedlinks.txt";
  WriteFile(file, "a\r\nb\r\nc\r\n");
  DirectoryTable table;
  // The labels are read once, from the file as it was first written. Each case then changes the
  // file behind the list's back, as another program could while the list is on screen.
  const std::vector<std::string> labels = ListedFrom(file, table);
  for (const Case& c : cases) {
    WriteFile(file, c.now);
    const RemoveLinkResult result = RemoveListedLine(file, UpTo(labels, 11));
    // Entry 11 passes the lines "a" and "b". With "A" in the first line, "b" is still in its
    // place, yet the removal is refused: the lines before the entry have to match as well.
    EXPECT_EQ(result.failure, RemoveLinkResult::Failure::kChanged) << c.name;
    EXPECT_EQ(ReadFile(file), c.now) << c.name;
  }
  // Lines added behind it since do not matter.
  WriteFile(file, "a\r\nb\r\nc\r\nd\r\n");
  EXPECT_TRUE(RemoveListedLine(file, UpTo(labels, 11)));
  EXPECT_EQ(ReadFile(file), "a\r\nc\r\nd\r\n");
}

TEST(RemoveListedLine, TheFileIsWrittenThroughItsLinkAndKeepsItsPermissions) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "data");
  WriteFile(folder / "data" / "links.txt", "a\r\nb\r\n");
  // The mode is set explicitly so that the check further down does not depend on the umask the
  // test runs under.
  chmod((folder / "data" / "links.txt").c_str(), 0640);
  // The link's target is relative, so it counts from the folder holding the link and not from the
  // working directory.
  std::filesystem::create_symlink("data/links.txt", folder / "addedlinks.txt");
  ASSERT_TRUE(RemoveListedLine(folder / "addedlinks.txt", {"a"}));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "addedlinks.txt"));
  EXPECT_EQ(ReadFile(folder / "data" / "links.txt"), "b\r\n");
  struct stat info {};
  ASSERT_EQ(stat((folder / "data" / "links.txt").c_str(), &info), 0);
  // The mask drops the file type bits from the mode and leaves the permissions, with the set-id
  // and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // One entry in the folder means that no helper file stays behind next to the link's target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "data"), {}), 1);
}

TEST(RemoveListedLine, AFileThatCannotBeReadOrReplacedStaysAsItIs) {
  TempFolder folder;
  const auto file = folder / "addedlinks.txt";
  // With no file there, the removal reports it as unreadable and does not create one.
  EXPECT_EQ(RemoveListedLine(file, {"a"}).failure, RemoveLinkResult::Failure::kUnreadable);
  EXPECT_FALSE(std::filesystem::exists(file));

  // Root is not stopped by permissions: the attempts run in a child that has
  // given them up.
  WriteFile(file, "a\r\nb\r\n");
  // Gives the child's exit code: 0 when the removal failed as unwritable with a message, 1 for
  // another outcome, 3 when root could not be given up, and -1 when the child did not exit
  // normally.
  const auto attempt = [&](mode_t folder_mode, mode_t file_mode) {
    chmod(folder.path().c_str(), folder_mode);
    chmod(file.c_str(), file_mode);
    const pid_t child = fork();
    if (child == 0) {
      // The group is changed first, because after setuid the process no longer has the right to
      // change it. Leaving through _exit keeps the child from running the destructors and exit
      // handlers it shares with the test process.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
      const RemoveLinkResult result = RemoveListedLine(file, {"a"});
      _exit(result.failure == RemoveLinkResult::Failure::kUnwritable && !result.error.empty() ? 0
                                                                                              : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The owner needs write permission on the folder again before files in it can be deleted.
    chmod(folder.path().c_str(), 0700);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(attempt(0555, 0666), 0) << "a folder that cannot be written";
  // A writable folder would allow a new file to be renamed over the old one, so this shows that
  // the file's own read-only mode is respected too.
  EXPECT_EQ(attempt(0777, 0444), 0) << "a file that cannot be written";
  EXPECT_EQ(ReadFile(file), "a\r\nb\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
}  // namespace quillorn
