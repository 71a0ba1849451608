// Writing profile files: the exact bytes, what reading them gives back, and
// that a failed write leaves the folder exactly as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/text_file.h"
#include "profiles/profile_file.h"
#include "profiles/profile_format.h"
#include "profiles/profile_unwrap.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

namespace fs = std::filesystem;
using ::quillorn::testing::ReadFile;
using ::quillorn::testing::TempFolder;
using ::quillorn::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Every entry under `root` with its bytes ("<folder>" for folders).
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // Keys are relative to `root` and sorted by the map, so two snapshots can be compared directly,
  // whatever order the directory iterator visits the entries in.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    entries[fs::relative(entry.path(), root).string()] =
        entry.is_directory() ? "<folder>" : ReadFile(entry.path());
  }
  return entries;
}

SiteProfile Defaults() { return {"", "http://", "", "", "", "", "http://"}; }

TEST(WriteProfileFile, TheDefaultProfileIsTheFileDotTxtByteForByte) {
  TempFolder folder;
  ASSERT_TRUE(WriteProfileFile(folder.path(), Defaults()));
  // ElementsAre with one key also demands that there is no second entry, so a temporary file left
  // behind would fail here.
  EXPECT_THAT(Snapshot(folder.path()), ElementsAre(::testing::Key(".txt")));
  EXPECT_EQ(ReadFile(folder / ".txt"),
            ReadFile(fs::path(QUILLORN_PROFILE_FIXTURES) / "defaults.txt"));
}

// A one-line value takes three lines in the file: a "{" line, the value and a "}" line. Seven
// fields give 7 * 3 = 21 lines, and the three choices bring that to 10 * 3 = 30, with the
// password's value left empty. A password alone does not bring the choices in.
TEST(WriteProfileFile, FormChoicesFollowTheSevenFieldsOnlyWhenOneIsNotEmpty) {
  const fs::path fixtures(QUILLORN_PROFILE_FIXTURES);
  struct Case {
    FormChoices choices;
    const char* fixture;
  } cases[] = {
      {{}, "defaults.txt"},
      {{"", "", "only a password"}, "defaults.txt"},
      {{"Business", "", "pa\"ss word"}, "defaults_with_choices.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TempFolder folder;
    ASSERT_TRUE(WriteProfileFile(folder.path(), Defaults(), c.choices));
    const std::string bytes = ReadFile(folder / ".txt");
    EXPECT_EQ(bytes, ReadFile(fixtures / c.fixture));
    const bool with_choices = !c.choices.CategoryOption.empty() || !c.choices.AffOption.empty();
    EXPECT_EQ(SplitLines(bytes).size(), with_choices ? 30u : 21u);

    // Read back, and read by a reader that uses only the first seven values.
    const RawProfileValues raw = ReadProfileFile(folder.path(), "");
    // Each field starts as "-", which no expected value here equals, so a field that
    // ApplyRawValues left alone would show up as a difference.
    SiteProfile read{"-", "-", "-", "-", "-", "-", "-"};
    ApplyRawValues(raw, read);
    EXPECT_EQ(read, Defaults());
    // For a 21-line file the expected choices are all empty, so ApplyChoiceValues has to overwrite
    // the "-" even where the file holds no choice values.
    FormChoices choices{"-", "-", "-"};
    ApplyChoiceValues(raw, choices);
    FormChoices kept = c.choices;
    kept.Password.clear();  // the keyring's, never the file's
    EXPECT_EQ(choices, kept);
  }
}

TEST(WriteProfileFile, AMultiLineValueSpansFileLinesBetweenItsQuotes) {
  TempFolder folder;
  SiteProfile profile = Defaults();
  profile.Title = "Two";
  profile.Description = "line one\r\nline two";
  ASSERT_TRUE(WriteProfileFile(folder.path(), profile));
  std::vector<std::string> lines = SplitLines(ReadFile(folder / "Two.txt"));
  // Seven one-line values would take 21 lines; the line break inside Description adds one.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_THAT(std::vector(lines.begin() + 6, lines.begin() + 10),
              ElementsAre("\"{\"", "\"line one", "line two\"", "\"}\""));
}

TEST(WriteProfileFile, WhatIsWrittenReadsBackUnchanged) {
  const std::vector<SiteProfile> profiles = {
      Defaults(),
      {"My Shop", "http://shop.example/", "line one\r\nline two", "a\"b", "", "me@shop.example",
       "http://shop.example/links.html"},
      {"caf\xe9 \xff", "\"quoted\"", "ends in a quote line\r\n\"", "lone\rCR", "\r\n", " ", "x"},
  };
  // Title also names the file, so the bytes that are not UTF-8 have to survive in the file name as
  // well as in the content. Quotes and line breaks are tried because the format itself is built
  // from them.
  for (const SiteProfile& profile : profiles) {
    TempFolder folder;
    ASSERT_TRUE(WriteProfileFile(folder.path(), profile));
    SiteProfile read{"-", "-", "-", "-", "-", "-", "-"};
    RawProfileValues raw = ReadProfileFile(folder.path(), profile.Title);
    EXPECT_EQ(raw.Count(), 7);
    ApplyRawValues(raw, read);
    EXPECT_EQ(read, profile) << "title " << profile.Title;
  }
}

TEST(WriteProfileFile, FormChoicesHoldingAnythingAValueMayHoldReadBackUnchanged) {
  const std::vector<FormChoices> cases = {
      {"business", "", ""},
      {"", "", "only a password"},
      {"two\r\nlines", "\"quoted\"", "caf\xe9 \xff\r\n"},
      {" ", "\r\n", "\""},
  };
  for (const FormChoices& choices : cases) {
    TempFolder folder;
    SiteProfile profile = Defaults();
    profile.Title = "Site";
    ASSERT_TRUE(WriteProfileFile(folder.path(), profile, choices));
    const RawProfileValues raw = ReadProfileFile(folder.path(), "Site");
    SiteProfile read{"-", "-", "-", "-", "-", "-", "-"};
    ApplyRawValues(raw, read);
    EXPECT_EQ(read, profile);
    FormChoices read_choices{"-", "-", "-"};
    ApplyChoiceValues(raw, read_choices);
    FormChoices kept = choices;
    kept.Password.clear();
    EXPECT_EQ(read_choices, kept) << "category " << choices.CategoryOption;
    // Only the second case has a password with this word in it, so that is where the search can
    // catch a password written to the file.
    EXPECT_EQ(ReadFile(folder / "Site.txt").find("password"), std::string::npos);
  }
}

TEST(ValuesWithBraces, FindsEveryWrittenValueThatHoldsABraceAndNeverThePassword) {
  // Holds no brace itself, so the cases built on it find only what their choices add.
  SiteProfile full = {"T", "http://u", "d", "k", "n", "e@x", "http://r"};
  struct Case {
    SiteProfile profile;
    FormChoices choices;
    // Positions in file order: 0 to 6 are the fields, 7 is CategoryOption and 8 is AffOption. A
    // brace counts anywhere in a value, and a value is listed once: "r{}" in the seventh field
    // gives a single 6.
    std::vector<int> found;
  } cases[] = {
      {full, {"arts", "aff", "pw"}, {}},
      {{"T", "http://u", "a } closes", "k", "n", "e@x", "r"}, {}, {2}},
      {{"{T", "http://u", "d", "k\r\n{\r\nk", "n", "}", "r{}"}, {}, {0, 3, 5, 6}},
      {full, {"{cat}", "", ""}, {7}},
      {full, {"", "}", "{pw}"}, {8}},
      {full, {"", "", "{}"}, {}},  // the password goes to the keyring, not the file
      {{"{", "{", "{", "{", "{", "{", "{"}, {"}", "}", "}"}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValuesWithBraces(c.profile, c.choices), c.found) << c.profile.Description;
    // Brace lines mark where a value starts and ends in the file, so the read-back is checked just
    // for the cases without a brace in a written value.
    if (!c.found.empty()) continue;
    // What the check lets through reads back as written.
    TempFolder folder;
    ASSERT_TRUE(WriteProfileFile(folder.path(), c.profile, c.choices));
    const RawProfileValues raw = ReadProfileFile(folder.path(), c.profile.Title);
    SiteProfile read;
    ApplyRawValues(raw, read);
    EXPECT_EQ(read, c.profile);
    FormChoices read_choices{"-", "-", "-"};
    ApplyChoiceValues(raw, read_choices);
    EXPECT_EQ(read_choices, (FormChoices{c.choices.CategoryOption, c.choices.AffOption, ""}));
  }
}

TEST(WriteProfileFileAs, WritesTheNamedFileWhateverTheTitleSays) {
  TempFolder folder;
  SiteProfile profile = Defaults();
  profile.Title = "Shop";
  ASSERT_TRUE(WriteProfileFileAs(folder.path(), "Shop copy", profile, {"travel", "", "secret"}));
  EXPECT_THAT(Snapshot(folder.path()), ElementsAre(::testing::Key("Shop copy.txt")));
  // The content still carries the Title "Shop", since only the file name comes from the argument.
  // The expected bytes have an empty password where "secret" was passed in.
  EXPECT_EQ(ReadFile(folder / "Shop copy.txt"), FormatProfileFile(profile, {"travel", "", ""}));
  // A name with a slash would lead into a subfolder instead of naming a file in this one, and the
  // write reports failure.
  EXPECT_FALSE(WriteProfileFileAs(folder.path(), "a/b", profile, {}));
}

TEST(WriteProfileFile, AFileThatIsALinkIsWrittenThroughAndTheLinkStays) {
  // The profile folder's "Site.txt" leads, over links, to "synced/Site.txt".
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it points to
  } cases[] = {
      {"absolute link", {{"Info/Site.txt", "@/synced/Site.txt"}}},
      {"relative link", {{"Info/Site.txt", "../synced/Site.txt"}}},
      {"link to a link", {{"Info/Site.txt", "Hop.txt"}, {"Info/Hop.txt", "../synced/Site.txt"}}},
  };
  SiteProfile profile = Defaults();
  profile.Title = "Site";
  for (const auto& c : cases) {
    TempFolder root;
    fs::create_directory(root / "Info");
    fs::create_directory(root / "synced");
    WriteFile(root / "synced" / "Site.txt", "old");
    for (const auto& [link, target] : c.links) {
      // The "@" stands for the temporary root, which is known only at run time:
      // "@/synced/Site.txt" becomes "synced/Site.txt" under the root. substr(2) drops the slash
      // too, because joining a path that starts with "/" would replace the root. Other targets are
      // stored as they are and resolve from the link's own folder, so "../synced" is seen from
      // "Info".
      fs::create_symlink(target[0] == '@' ? (root.path() / target.substr(2)).string() : target,
                         root / link);
    }
    ASSERT_TRUE(WriteProfileFile(root / "Info", profile, {"arts", "", ""})) << c.what;
    // is_symlink looks at the entry itself, so this fails if the write put a regular file in the
    // link's place.
    EXPECT_TRUE(fs::is_symlink(root / "Info" / "Site.txt")) << c.what;
    EXPECT_EQ(ReadFile(root / "synced" / "Site.txt"), FormatProfileFile(profile, {"arts", "", ""}))
        << c.what;
    EXPECT_EQ(ReadProfileBytes(root / "Info", "Site"), FormatProfileFile(profile, {"arts", "", ""}))
        << c.what;
    // Put back as it was, through the link too.
    ASSERT_TRUE(RestoreProfileFile(root / "Info", "Site", "old")) << c.what;
    EXPECT_TRUE(fs::is_symlink(root / "Info" / "Site.txt")) << c.what;
    EXPECT_EQ(ReadFile(root / "synced" / "Site.txt"), "old") << c.what;
  }
}

TEST(WriteProfileFile, KeepsThePasswordOnlyWhenTold) {
  TempFolder folder;
  SiteProfile profile = Defaults();
  profile.Title = "Old";
  // By default the password is left out, and with the other two choices empty the bytes equal
  // those of a profile written without choices.
  const std::string left_out = FormatProfileFile(profile, {"", "", "pw"});
  EXPECT_EQ(left_out, FormatProfileFile(profile));
  // With kKeptInFile the password is enough to bring the choice values into the file, although the
  // other two are empty.
  ASSERT_TRUE(WriteProfileFile(folder.path(), profile, {"", "", "pw"}, FilePassword::kKeptInFile));
  FormChoices read;
  ApplyChoiceValues(ReadProfileFile(folder.path(), "Old"), read);
  EXPECT_EQ(read, (FormChoices{"", "", "pw"}));
}

TEST(WriteProfileFile, ReplacesTheFileOfTheSameTitleAndLeavesNothingElse) {
  TempFolder folder;
  SiteProfile profile = Defaults();
  profile.Title = "Site";
  ASSERT_TRUE(WriteProfileFile(folder.path(), profile));
  profile.Keywords = std::string(100000, 'k');
  ASSERT_TRUE(WriteProfileFile(folder.path(), profile));
  EXPECT_EQ(ReadFile(folder / "Site.txt"), FormatProfileFile(profile));
  EXPECT_THAT(Snapshot(folder.path()), ElementsAre(::testing::Key("Site.txt")));
}

// `setup` builds the starting state under a temporary root. `reason` is a piece of text that the
// result's reason must contain, not the whole of it.
struct FailureCase {
  const char* what;
  std::function<void(const fs::path& root)> setup;  // the profile folder is root/"Info"
  std::string title;
  const char* reason;
};

TEST(WriteProfileFile, FailsWithAReasonAndTouchesNothing) {
  // The empty setup leaves "Info" out altogether. The 300-byte title with ".txt" makes 304 bytes,
  // above the 255 that common Linux file systems allow for one name.
  const std::vector<FailureCase> cases = {
      {"missing profile folder", [](const fs::path&) {}, "Site", "missing"},
      {"profile folder is a file",
       [](const fs::path& root) { WriteFile(root / "Info", "not a folder"); }, "Site", "missing"},
      {"a folder holds the file name",
       [](const fs::path& root) { fs::create_directories(root / "Info" / "Site.txt"); }, "Site",
       "folder"},
      {"title too long for a file name",
       [](const fs::path& root) { fs::create_directory(root / "Info"); }, std::string(300, 't'),
       "too long"},
  };
  for (const FailureCase& c : cases) {
    TempFolder root;
    c.setup(root.path());
    // Taken of the root and not of "Info", so a folder created by the failed write, or a stray
    // file beside it, is noticed too.
    const auto before = Snapshot(root.path());
    SiteProfile profile = Defaults();
    profile.Title = c.title;
    ProfileFileResult result = WriteProfileFile(root / "Info", profile);
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_THAT(result.reason, HasSubstr(c.reason)) << c.what;
    EXPECT_EQ(Snapshot(root.path()), before) << c.what;
  }
}

// A write that the file-size limit stops part-way, as a full disk would.
TEST(WriteProfileFile, AWriteStoppedPartWayKeepsTheOldFile) {
  TempFolder folder;
  SiteProfile profile = Defaults();
  profile.Title = "Site";
  profile.Description = "the old description";
  ASSERT_TRUE(WriteProfileFile(folder.path(), profile));
  const auto before = Snapshot(folder.path());

  SiteProfile bigger = profile;
  bigger.Description = std::string(64 * 1024, 'd');
  // The limit is set in a child because it lowers the hard limit as well, which an unprivileged
  // process cannot raise again, and the parent still has a large file to write at the end.
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The default action of SIGXFSZ ends the process. With the signal ignored, writing past the
    // limit fails with an error that WriteProfileFile can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Description alone is 65536 bytes, so the new file cannot be completed within 4096.
    rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
    ProfileFileResult result = WriteProfileFile(folder.path(), bigger);
    // _exit runs no destructors and flushes no inherited stdio buffers, so the child's copy of
    // `folder` is not destroyed while the parent still uses the folder on disk.
    _exit(result.ok ? 1 : result.reason.empty() ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code has a meaning only after a normal exit; a child ended by a signal stops the test
  // here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write claimed success, 2: no reason, 3: no limit";
  EXPECT_EQ(Snapshot(folder.path()), before);

  // Without the limit the same write goes through.
  ASSERT_TRUE(WriteProfileFile(folder.path(), bigger));
  EXPECT_EQ(ReadFile(folder / "Site.txt"), FormatProfileFile(bigger));
}

}  // namespace
}  // namespace quillorn
