/*
 * Checks how submissions are kept as text, one record to a line with its date, title and address
 * parted by tabs and ended by CRLF. The cases follow a record from FormatSubmissionLine through
 * AppendSubmission into a file, and back through Load into a SubmissionLog that is asked for
 * dates. Files are spelled out byte by byte in a folder made for the one case. The last case
 * compares hosts with SameSite and touches no log.
 */
#include "records/submission_log.h"

#include <gtest/gtest.h>

#include "base/same_site.h"
#include "records/record_date.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

TEST(SubmissionLog, ALineIsDateTitleAndAddressByteForByte) {
  EXPECT_EQ(FormatSubmissionLine({"2026-12-16", "My Shop", "http://www.botw.example/submit"}),
            "2026-12-16\tMy Shop\thttp://www.botw.example/submit\r\n");
  // Bytes are kept as they are; the empty title is a title.
  EXPECT_EQ(FormatSubmissionLine({"2026-01-02", "Caf\xe9", "http://x.example/\xff"}),
            "2026-01-02\tCaf\xe9\thttp://x.example/\xff\r\n");
  // Two tabs in a row are the empty title: the line still has the three fields that Load asks for.
  EXPECT_EQ(FormatSubmissionLine({"2026-01-02", "", "http://x.example/"}),
            "2026-01-02\t\thttp://x.example/\r\n");
  // What one line of three fields cannot carry.
  for (const SubmissionRecord& record : {SubmissionRecord{"2026-01-02", "a\tb", "http://x/"},
                                         SubmissionRecord{"2026-01-02", "a\r\nb", "http://x/"},
                                         SubmissionRecord{"2026-01-02", "a", "http://x/\n"},
                                         SubmissionRecord{"tomorrow", "a", "http://x/"}}) {
    // A tab would make a fourth field and a line break would end the record early, so neither
    // could be read back as the same record.
    EXPECT_FALSE(FormatSubmissionLine(record)) << record.title << record.address;
  }
}

// Good and bad lines are mixed to show that a bad one costs only itself. The expected list is
// compared in order, which is by the bytes of the title: the NUL in the third title sorts before
// the 'o' of Shop.
TEST(SubmissionLog, ReadsRecordsAndSkipsEverythingElse) {
  TempFolder folder;
  // Shop's dates stand in the order 01, 03, 02, so taking the first or the last line instead of
  // the greatest date would fail.
  std::string file = "2026-12-01\tShop\thttp://a.example/submit\r\n";
  file += "2026-12-03\tShop\thttp://a.example/submit\r\n";  // a later day: a new line
  file += "2026-12-02\tShop\thttp://a.example/submit\n";    // an earlier one, LF only
  file += "2026-12-05\tBlog\thttp://a.example/submit\r\n";
  file += "2026-12-06\tShop\r\n";                                        // two fields
  file += "2026-12-07\tShop\thttp://b.example/\textra\r\n";              // four fields
  file += "12/08/2026\tShop\thttp://c.example/\r\n";                     // not a date
  file += "2026-12-08\tShop\thttp://c.ex\rample/\r\n";                   // a lone CR
  // The length is given because a plain literal would end at its NUL: 10 for the date, 1 tab, 5
  // for the title, 1 tab, 17 for the address and 2 for CRLF make 36.
  file += std::string("2026-12-09\tSh\0op\thttp://d.example/\r\n", 36);  // a NUL kept
  file += std::string(200000, 'x') + "\r\n";                             // a very long line
  file += "2026-12-10\tCaf\xe9\thttp://e.example/\xff";                  // no line end at the end
  WriteFile(folder / "submitted.txt", file);
  const std::string before = ReadFile(folder / "submitted.txt");

  SubmissionLog log;
  log.Load(folder / "submitted.txt");
  EXPECT_EQ(log.LatestSubmission("Shop", "http://a.example/submit"), "2026-12-03");
  EXPECT_EQ(log.LatestSubmission("Blog", "http://a.example/submit"), "2026-12-05");
  // The line with four fields is dropped whole; cutting it down to its first three would give
  // 2026-12-07 here.
  EXPECT_EQ(log.LatestSubmission("Shop", "http://b.example/"), std::nullopt);
  EXPECT_EQ(log.LatestSubmission("Shop", "http://c.example/"), std::nullopt);
  EXPECT_EQ(log.LatestSubmission("Shop", "http://c.ex\rample/"), std::nullopt);
  EXPECT_EQ(log.LatestSubmission(std::string("Sh\0op", 5), "http://d.example/"), "2026-12-09");
  EXPECT_EQ(log.LatestSubmission("Caf\xe9", "http://e.example/\xff"), "2026-12-10");
  EXPECT_EQ(log.LatestSubmission("shop", "http://a.example/submit"), std::nullopt);
  // Each profile and directory once, at its latest date.
  EXPECT_EQ(log.LatestSubmissions(),
            (std::vector<SubmissionRecord>{
                {"2026-12-05", "Blog", "http://a.example/submit"},
                {"2026-12-10", "Caf\xe9", "http://e.example/\xff"},
                {"2026-12-09", std::string("Sh\0op", 5), "http://d.example/"},
                {"2026-12-03", "Shop", "http://a.example/submit"},
            }));
  EXPECT_EQ(ReadFile(folder / "submitted.txt"), before);

  // A file that is not there loads as an empty log, so callers need not create one first.
  SubmissionLog none;
  none.Load(folder / "missing.txt");
  EXPECT_EQ(none.LatestSubmission("Shop", "http://a.example/submit"), std::nullopt);
  EXPECT_TRUE(none.LatestSubmissions().empty());
}

// LatestSubmission gives one date for a title and address, but Contains asks for an exact day, so
// the log has to keep each date added and not just the greatest.
TEST(SubmissionLog, HoldsARecordOnlyForItsVeryDateTitleAndAddress) {
  SubmissionLog log;
  log.Add({"2026-12-03", "Shop", "http://a.example/submit"});
  log.Add({"2026-12-01", "Shop", "http://a.example/submit"});  // an earlier day, added later
  struct Case {
    SubmissionRecord record;
    bool held;
  };
  // Each record not held differs from a held one in a single field: a day between the two, a day
  // after both, letter case, a final slash, another title.
  for (const Case& c : {
           Case{{"2026-12-03", "Shop", "http://a.example/submit"}, true},
           Case{{"2026-12-01", "Shop", "http://a.example/submit"}, true},
           Case{{"2026-12-02", "Shop", "http://a.example/submit"}, false},
           Case{{"2026-12-04", "Shop", "http://a.example/submit"}, false},
           Case{{"2026-12-03", "shop", "http://a.example/submit"}, false},
           Case{{"2026-12-03", "Shop", "http://a.example/submit/"}, false},
           Case{{"2026-12-03", "Blog", "http://a.example/submit"}, false},
       }) {
    EXPECT_EQ(log.Contains(c.record), c.held)
        << c.record.date << " " << c.record.title << " " << c.record.address;
  }
  // The latest date stays the latest, whatever the order records came in.
  EXPECT_EQ(log.LatestSubmission("Shop", "http://a.example/submit"), "2026-12-03");
}

TEST(SubmissionLog, AppendingAddsOneLineAndNeverRewrites) {
  TempFolder folder;
  WriteFile(folder / "submitted.txt", "not a record\r\n");
  ASSERT_TRUE(
      AppendSubmission(folder / "submitted.txt", {"2026-12-16", "Shop", "http://a.example/"}));
  // The same record again gives a second line: appending does not look for duplicates.
  ASSERT_TRUE(
      AppendSubmission(folder / "submitted.txt", {"2026-12-16", "Shop", "http://a.example/"}));
  EXPECT_EQ(ReadFile(folder / "submitted.txt"),
            "not a record\r\n2026-12-16\tShop\thttp://a.example/\r\n"
            "2026-12-16\tShop\thttp://a.example/\r\n");
  // The tab in the title makes the record impossible to format, so the result must be false, give
  // a reason and leave the file as it was.
  const AppendResult refused =
      AppendSubmission(folder / "submitted.txt", {"2026-12-16", "a\tb", "http://a.example/"});
  EXPECT_FALSE(refused);
  EXPECT_FALSE(refused.error.empty());
  // The foreign line is 12 characters and CRLF, 14 bytes; a record is 10 + 1 + 4 + 1 + 17 + 2 =
  // 35. Two good appends end at 84 bytes and the refused one adds none.
  EXPECT_EQ(ReadFile(folder / "submitted.txt").size(), 14u + 2 * 35u);
}

// Unless a line end is put in first, the new date is glued to the old address. That line would
// have five fields, Load would skip it, and both records would be lost.
TEST(SubmissionLog, ARecordAppendedToAFileEditedWithoutALastLineEndIsReadBack) {
  TempFolder folder;
  WriteFile(folder / "submitted.txt", "2026-12-01\tShop\thttp://a.example/");
  ASSERT_TRUE(
      AppendSubmission(folder / "submitted.txt", {"2026-12-16", "Shop", "http://b.example/"}));
  EXPECT_EQ(ReadFile(folder / "submitted.txt"),
            "2026-12-01\tShop\thttp://a.example/\r\n2026-12-16\tShop\thttp://b.example/\r\n");
  SubmissionLog log;
  log.Load(folder / "submitted.txt");
  EXPECT_EQ(log.LatestSubmission("Shop", "http://a.example/"), "2026-12-01");
  EXPECT_EQ(log.LatestSubmission("Shop", "http://b.example/"), "2026-12-16");
}

TEST(SubmissionLog, TheLocalDateIsYearMonthDay) {
  // The day depends on the clock, so only its form is checked: ten characters that pass as the
  // date of a line with two made-up fields.
  const std::string date = LocalDate();
  ASSERT_EQ(date.size(), 10u);
  EXPECT_TRUE(ParseSubmissionLine(date + "\ta\tb")) << date;
}

// Scheme, port, path and the letter case of the host do not count. Two hosts below one name under
// co.uk match, but two names directly under co.uk do not, since that suffix is shared by unrelated
// owners. IP addresses and single-word hosts have no such name and must be equal as a whole.
TEST(SameSite, ComparesRegistrableDomainsOrHosts) {
  struct Case {
    const char* page;
    const char* directory;
    bool same;
  } cases[] = {
      {"https://www.botw.example/submit/step2", "http://botw.example/submit", true},
      {"http://submit.joeant.com/form", "http://www.joeant.com/suggest.html", true},
      {"http://a.dir.co.uk/", "http://b.dir.co.uk/add", true},
      {"http://www.jasminedirectory.com/", "http://jasminedirectory.com/submit.php", true},
      {"http://dir.co.uk/", "http://other.co.uk/", false},
      {"http://WWW.Botw.Example/", "http://botw.example/", true},
      {"http://127.0.0.1:8080/form", "http://127.0.0.1:9090/submit", true},
      {"http://127.0.0.1/", "http://127.0.0.2/", false},
      {"http://[::1]:80/", "http://[::1]/", true},
      {"http://localhost/a", "http://localhost:81/b", true},
      {"http://intranet/a", "http://other/b", false},
      {"http://evil.example/", "http://botw.example/", false},
      {"http://botw.example.evil.example/", "http://botw.example/", false},
      {"about:blank", "http://botw.example/", false},
      {"http://botw.example/", "", false},
      {"http://botw.example/", "botw.example/submit", false},  // an added link without a scheme
      // Addresses the browser opens though they are no strict URI: the host
      // it reads.
      {"http://www.botw.example/", " http://botw.example/submit", true},
      {"http://www.botw.example/", "http://botw.example/add?a=100%&b=%zz", true},
      {"http://www.botw.example/caf%E9", "http://botw.example/caf\xe9", true},
      {"http://evil.example/", " http://botw.example/submit", false},
      {"http://evil.example/caf%E9", "http://botw.example/caf\xe9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameSite(c.page, c.directory), c.same) << c.page << " / " << c.directory;
  }
}

}  // namespace
}  // namespace quillorn
