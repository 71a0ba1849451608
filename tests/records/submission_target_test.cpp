#include "records/submission_target.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

struct SubmissionTargetTest : ::testing::Test {
  SubmissionTargetTest() {
    table.Append("http://www.botw.example/submit.php");
    table.Append("http://dir.example.co.uk/add");
    // Addresses the browser opens though they are no strict URI: a space
    // pasted before one, a stray '%', a byte that is not UTF-8.
    table.Append(" http://www.pasted.example/add");
    table.Append("http://www.stray.example/add?a=100%&b=%zz");
    table.Append("http://www.latin.example/caf\xe9.php");
    profile.ActiveProfile.Title = "My Shop";
    profile.ProfileChosen = true;
  }
  DirectoryTable table;
  ProfileState profile;
};

TEST_F(SubmissionTargetTest, ARecordIsForTheLabelsDirectoryWhenThePageIsOnItsSite) {
  struct Case {
    const char* label;
    const char* page;
    const char* directory;  // nullptr: no record
  } cases[] = {
      {"botw", "https://www.botw.example/thanks", "http://www.botw.example/submit.php"},
      {"botw", "http://submit.botw.example/", "http://www.botw.example/submit.php"},
      {"dir", "https://www.example.co.uk/done", "http://dir.example.co.uk/add"},
      {"dir", "http://www.other.co.uk/", nullptr},  // co.uk alone makes no site
      {"botw", "http://www.elsewhere.example/", nullptr},
      {"nowhere", "http://www.botw.example/", nullptr},  // the label names no directory
      // The record keeps the address as the list holds it: it is what the
      // list's mark looks up.
      {"pasted", "http://www.pasted.example/thanks", " http://www.pasted.example/add"},
      {"stray", "https://submit.stray.example/", "http://www.stray.example/add?a=100%&b=%zz"},
      {"latin", "http://www.latin.example/caf%E9.php", "http://www.latin.example/caf\xe9.php"},
      {"pasted", "http://www.elsewhere.example/", nullptr},
      {"latin", "http://www.elsewhere.example/", nullptr},
  };
  for (const Case& c : cases) {
    const auto record = SubmissionRecordFor(table, profile, c.label, c.page, "2026-12-16");
    if (c.directory == nullptr) {
      EXPECT_FALSE(record) << c.label << " " << c.page;
    } else {
      EXPECT_EQ(record, (SubmissionRecord{"2026-12-16", "My Shop", c.directory})) << c.page;
    }
  }
}

TEST_F(SubmissionTargetTest, ThePasswordMayGoOnlyToTheSiteOfTheLabelsDirectory) {
  struct Case {
    const char* label;
    const char* page;
    const char* site;  // "": the password goes nowhere
  } cases[] = {
      {"botw", "https://www.botw.example/submit.php", "http://www.botw.example/submit.php"},
      {"botw", "http://login.botw.example:8080/", "http://www.botw.example/submit.php"},
      {"botw", "http://www.elsewhere.example/login", ""},
      {"botw", "http://www.botw.example.elsewhere.example/", ""},
      {"botw", "file:///home/user/quillornhelp.html", ""},
      {"botw", "about:blank", ""},
      {"nowhere", "http://www.botw.example/", ""},
      {"pasted", "http://www.pasted.example/login", " http://www.pasted.example/add"},
      {"stray", "http://www.stray.example/login", "http://www.stray.example/add?a=100%&b=%zz"},
      {"latin", "http://www.latin.example/", "http://www.latin.example/caf\xe9.php"},
      {"stray", "http://www.elsewhere.example/", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PasswordSiteFor(table, c.label, c.page), c.site) << c.label << " " << c.page;
  }
  // Whether a profile is chosen does not matter: the empty password of no
  // profile clears the directory's password fields.
  profile.ProfileChosen = false;
  EXPECT_EQ(PasswordSiteFor(table, "dir", "https://www.example.co.uk/"),
            "http://dir.example.co.uk/add");
}

TEST_F(SubmissionTargetTest, NothingCountsUntilAProfileIsChosen) {
  profile.ProfileChosen = false;
  EXPECT_EQ(SubmissionDirectory(table, profile, "botw"), "");
  EXPECT_FALSE(
      SubmissionRecordFor(table, profile, "botw", "http://www.botw.example/", "2026-12-16"));
  profile.ProfileChosen = true;
  EXPECT_EQ(SubmissionDirectory(table, profile, "botw"), "http://www.botw.example/submit.php");
}

}  // namespace
}  // namespace quillorn
