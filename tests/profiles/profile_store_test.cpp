// The profile folder: listing its profiles, deleting one, and names that try
// to reach outside it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "profiles/profile_file.h"
#include "profiles/profile_format.h"
#include "profiles/profile_store.h"
#include "support/case_folding_folder.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

namespace fs = std::filesystem;
using ::quillorn::testing::ReadFile;
using ::quillorn::testing::TempFolder;
using ::quillorn::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::string_literals;

// Runs the listing, reading, writing, deleting and replacing of profiles on real temporary folders
// and checks what is left on disk. Snapshot records a folder tree as a map from relative path to
// content, with markers for folders and links, so a test can compare the whole tree before and
// after a call and notice a stray or missing file as well as a changed one. ProfileBytes supplies
// the content of a valid profile for a title. The replace tests depend on an order: the new file
// is written first, and the edited one goes only after that has succeeded.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  // The iterator gives entries in no fixed order; the map sorts them, so two snapshots can be
  // compared directly.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // The link test has to come first, because is_directory() and reading both follow a link to
    // its target, and a dangling link has nothing to read.
    entries[fs::relative(entry.path(), root).string()] = entry.is_symlink() ? "<link>"
                                                         : entry.is_directory()
                                                             ? "<folder>"
                                                             : ReadFile(entry.path());
  }
  return entries;
}

// The address is made from the title, so files of different titles differ in more than one value
// and cannot be taken for each other.
std::string ProfileBytes(const std::string& title) {
  return FormatProfileFile({title, "http://" + title, "", "", "", "", ""});
}

// A name is the file name without its extension, so ".txt" is listed as the empty name.
// ElementsAre checks the order too.
TEST(ListProfileNames, ListsTxtFilesOfAnyCaseAndNothingElse) {
  TempFolder folder;
  for (const char* name :
       {".txt", "A.TXT", "b.Txt", "c.txt", "notes.md", "txt", "x.txt.bak", "..txt", "a\\b.txt"}) {
    WriteFile(folder / name, "");
  }
  fs::create_directory(folder / "sub.txt");
  // A link to a regular file is listed under the link's own name. The dangling link and the folder
  // "sub.txt" are left out.
  fs::create_symlink("c.txt", folder / "link.txt");
  fs::create_symlink("gone", folder / "dangling.txt");
  // ".." (from "..txt") and "a\b" could be neither read nor deleted, so they are not offered.
  EXPECT_THAT(ListProfileNames(folder.path()), ElementsAre("", "A", "b", "c", "link"));
}

TEST(ListProfileNames, ListsTheFirst501NamesInOrder) {
  TempFolder folder;
  std::vector<std::string> expected;
  // Creates 502 files from p501 down to p000, so the order of creation cannot pass for the sorted
  // order. p501 is left out of the expected list, which leaves p000 to p500, 501 names.
  for (int i = 501; i >= 0; --i) {
    char name[16];
    // Zero padding makes the order of the text the same as the order of the numbers; without it
    // "p10" would sort before "p9".
    std::snprintf(name, sizeof name, "p%03d", i);
    WriteFile(folder / (std::string(name) + ".txt"), "");
    if (i < 501) expected.insert(expected.begin(), name);
  }
  EXPECT_EQ(ListProfileNames(folder.path()), expected);
}

// Covers a path that does not exist and one that is a regular file. Both give an empty list, not
// an exception.
TEST(ListProfileNames, AFolderThatCannotBeReadGivesNoNames) {
  TempFolder root;
  WriteFile(root / "file", "");
  EXPECT_THAT(ListProfileNames(root / "missing"), IsEmpty());
  EXPECT_THAT(ListProfileNames(root / "file"), IsEmpty());
}

TEST(ProfileStore, ANameListedFromAnUpperCaseExtensionIsReadReplacedAndDeleted) {
  TempFolder folder;
  WriteFile(folder / "A.TXT", ProfileBytes("A"));
  ASSERT_THAT(ListProfileNames(folder.path()), ElementsAre("A"));
  // Index 1 is the second value, the address, still in its quotes because it is raw.
  EXPECT_EQ(*ReadProfileFile(folder.path(), "A").values[1], "\"http://A\"");

  // The title stays "A", so the write has to find the existing "A.TXT" and replace it under its
  // present spelling.
  SiteProfile changed{"A", "http://changed", "", "", "", "", ""};
  ASSERT_TRUE(WriteProfileFile(folder.path(), changed));
  EXPECT_THAT(ListProfileNames(folder.path()), ElementsAre("A"));  // no twin "A.txt"
  EXPECT_EQ(ReadFile(folder / "A.TXT"), FormatProfileFile(changed));

  ASSERT_TRUE(DeleteProfileFile(folder.path(), "A"));
  EXPECT_THAT(Snapshot(folder.path()), IsEmpty());
}

// Names are taken literally. Read as patterns, "*" would also match a.txt and ab.txt, and "[a]"
// would match a.txt, so those two files must survive. The empty name stands for ".txt".
TEST(DeleteProfileFile, RemovesExactlyTheNamedFile) {
  TempFolder folder;
  for (const char* name : {"*.txt", "a.txt", "ab.txt", "[a].txt", ".txt"})
    WriteFile(folder / name, "x");
  fs::create_directory(folder / "dir.txt");

  for (const char* name : {"*", "[a]", ""})
    EXPECT_TRUE(DeleteProfileFile(folder.path(), name)) << name;
  EXPECT_THAT(
      Snapshot(folder.path()),
      ElementsAre(::testing::Key("a.txt"), ::testing::Key("ab.txt"), ::testing::Key("dir.txt")));

  // The same name a second time: the file was removed above, and deleting a missing profile is
  // reported as a failure with a reason.
  ProfileFileResult gone = DeleteProfileFile(folder.path(), "*");
  EXPECT_FALSE(gone.ok);
  EXPECT_THAT(gone.reason, ::testing::HasSubstr("gone"));
  // An empty folder must be refused as well, although std::filesystem::remove would delete one.
  EXPECT_FALSE(DeleteProfileFile(folder.path(), "dir"));
  EXPECT_TRUE(fs::is_directory(folder / "dir.txt"));
}

TEST(ProfileStore, NamesThatWouldLeaveTheFolderTouchNoFile) {
  TempFolder root;
  const fs::path info = root / "Info";
  fs::create_directories(info / "sub");
  WriteFile(root / "outside.txt", ProfileBytes("outside"));
  WriteFile(info / "sub" / "inner.txt", ProfileBytes("inner"));
  WriteFile(info / "keep.txt", ProfileBytes("keep"));
  WriteFile(info / "a\\b.txt", ProfileBytes("a\\b"));
  // Taken from the root rather than from Info, so that a file written or removed beside the
  // profile folder shows too.
  const auto before = Snapshot(root.path());

  const std::vector<std::string> names = {
      "../outside",  "sub/inner", (root / "outside").string(), "a\\b", "..\\outside", ".", "..",
      "keep.txt\0"s,  // cut at the NUL, this would be the file "keep.txt"
      "new/x",       "../new"};
  for (const std::string& name : names) {
    EXPECT_EQ(ReadProfileFile(info, name).Count(), 0) << name;
    // Writing takes the file name from the title, so the name under test goes there.
    SiteProfile profile{name, "http://", "", "", "", "", "http://"};
    ProfileFileResult write = WriteProfileFile(info, profile);
    EXPECT_FALSE(write.ok) << name;
    EXPECT_FALSE(write.reason.empty()) << name;
    EXPECT_FALSE(DeleteProfileFile(info, name)) << name;
  }
  EXPECT_EQ(Snapshot(root.path()), before);
}

// Three outcomes: an unchanged title rewrites the file in place, a new title adds a file and
// removes the old one, and a title already in use overwrites that profile and removes the edited
// one. Removing in the first case would delete what was just saved.
TEST(ReplaceProfile, WritesTheNewProfileThenRemovesTheEditedOneOnlyWhenItIsAnotherFile) {
  struct Case {
    const char* edited;
    const char* title;
    std::map<std::string, std::string> after;  // file -> title whose changed bytes it holds
  } cases[] = {
      {"beta", "beta", {{"alpha.txt", "alpha"}, {"beta.txt", "beta*"}}},
      {"beta", "gamma", {{"alpha.txt", "alpha"}, {"gamma.txt", "gamma*"}}},
      // Another profile's title: that profile's file is replaced.
      {"beta", "alpha", {{"alpha.txt", "alpha*"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edited) + " -> " + c.title);
    TempFolder folder;
    WriteFile(folder / "alpha.txt", ProfileBytes("alpha"));
    WriteFile(folder / "beta.txt", ProfileBytes("beta"));
    const SiteProfile changed{c.title, "http://changed", "", "", "", "", ""};
    EXPECT_TRUE(ReplaceProfile(folder.path(), c.edited, changed).written);
    std::map<std::string, std::string> expected;
    for (const auto& [file, title] : c.after) {
      // A star at the end marks a file that must hold the changed profile: "gamma*" expects the
      // new bytes, while "alpha" expects its original ones.
      expected[file] = title.back() == '*' ? FormatProfileFile(changed) : ProfileBytes(title);
    }
    EXPECT_EQ(Snapshot(folder.path()), expected);
  }
}

// A title with a slash cannot name a file, so the write fails. The edited profile must still be
// there, since it is then the only copy.
TEST(ReplaceProfile, AFailedWriteKeepsTheEditedProfile) {
  TempFolder folder;
  WriteFile(folder / "beta.txt", ProfileBytes("beta"));
  const auto before = Snapshot(folder.path());
  const ProfileFileResult result =
      ReplaceProfile(folder.path(), "beta", {"be/ta", "http://changed", "", "", "", "", ""})
          .written;
  EXPECT_FALSE(result.ok);
  EXPECT_THAT(result.reason, ::testing::HasSubstr("\"/\""));
  EXPECT_EQ(Snapshot(folder.path()), before);
}

TEST(ReplaceProfile, AFolderThatIgnoresLetterCaseKeepsTheProfileWhoseTitleChangedCase) {
  testing::CaseFoldingFolder folder;
  if (!folder.Mounted()) GTEST_SKIP() << "no case-folding folder here: " << folder.Why();
  WriteFile(folder.path() / "beta.txt", ProfileBytes("beta"));
  // Confirms the premise: both spellings must reach one file, or the checks below would pass
  // without testing anything.
  ASSERT_EQ(ReadFile(folder.path() / "Beta.txt"), ProfileBytes("beta")) << "not one file";

  const SiteProfile renamed{"Beta", "http://changed", "", "", "", "", ""};
  const ProfileReplaceResult result = ReplaceProfile(folder.path(), "beta", renamed);
  EXPECT_TRUE(result.written) << result.written.reason;
  // No removal may even be tried: in this folder, deleting "beta" would delete the "Beta" just
  // written.
  EXPECT_FALSE(result.removed.has_value());
  ASSERT_THAT(ListProfileNames(folder.path()), ::testing::SizeIs(1));
  EXPECT_EQ(ReadFile(folder.path() / "Beta.txt"), FormatProfileFile(renamed));

  // The same with form choices, which are part of the bytes just written.
  const SiteProfile upper{"BETA", "http://changed", "", "", "", "", ""};
  const FormChoices choices{"business", "", "secret"};
  const ProfileReplaceResult again = ReplaceProfile(folder.path(), "Beta", upper, choices);
  EXPECT_TRUE(again.written) << again.written.reason;
  EXPECT_FALSE(again.removed.has_value());
  ASSERT_THAT(ListProfileNames(folder.path()), ::testing::SizeIs(1));
  EXPECT_EQ(ReadFile(folder.path() / "BETA.txt"), FormatProfileFile(upper, choices));
}

TEST(NameOneFile, AsksTheFolderNotTheNames) {
  TempFolder folder;
  WriteFile(folder / "a.txt", "same bytes");
  // Two unrelated names for one file, which a comparison of the names could not discover.
  fs::create_hard_link(folder / "a.txt", folder / "link.txt");
  WriteFile(folder / "copy.txt", "same bytes");
  WriteFile(folder / "other.txt", "other bytes");
  EXPECT_TRUE(NameOneFile(folder / "a.txt", "same bytes", folder / "link.txt"));
  // Another file is one file only when it holds exactly the bytes just written
  // (a file system that makes inode numbers up per name shows one file so).
  EXPECT_TRUE(NameOneFile(folder / "a.txt", "same bytes", folder / "copy.txt"));
  EXPECT_FALSE(NameOneFile(folder / "a.txt", "same bytes", folder / "other.txt"));
  EXPECT_FALSE(NameOneFile(folder / "a.txt", "same bytes", folder / "missing.txt"));
}
}  // namespace
}  // namespace quillorn
