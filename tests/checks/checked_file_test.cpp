/*
 * Covers the record of check results from single lines up to the whole file: formatting and
 * parsing a line, loading a file into a CheckedLog, rewriting, appending and merging. The log
 * keeps one record per address, the one with the latest date, and for equal dates the one that
 * came later. A merge reads the file again before writing it whole, ordered by address, so lines
 * added meanwhile are not lost. The last tests cover which entries of a list become addresses to
 * check, and how verdicts are shown as text.
 */
#include "checks/checked_file.h"

#include <gtest/gtest.h>

#include "base/text_file.h"
#include "checks/check_targets.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

CheckedRecord Record(std::string date, Verdict verdict, std::string address) {
  return {std::move(date), std::move(verdict), std::move(address)};
}

TEST(CheckedFile, ALineIsDateVerdictAddressAndDetail) {
  EXPECT_EQ(
      FormatCheckedLine(Record("2026-12-17", {VerdictKind::kNoAnswer, 0, "connection refused"},
                               "http://a.example/")),
      "2026-12-17\tno answer\thttp://a.example/\tconnection refused\r\n");
  EXPECT_EQ(FormatCheckedLine(Record("2026-12-17", {VerdictKind::kError, 503, "Busy"}, "h\xff")),
            "2026-12-17\terror 503\th\xff\tBusy\r\n");
  // A server's words cannot break the line, nor make it long.
  EXPECT_EQ(FormatCheckedLine(Record("2026-12-17", {VerdictKind::kNoForm, 0, "a\tb\r\nc"}, "x")),
            "2026-12-17\tno form\tx\ta b  c\r\n");
  // The tab, CR and LF above each became one space, hence two between b and c. Here 5000 bytes of
  // detail must be cut to what the parser takes; the loading test shows that 301 is already too
  // many.
  const auto cut = FormatCheckedLine(
      Record("2026-12-17", {VerdictKind::kNoForm, 0, std::string(5000, 'd')}, "x"));
  ASSERT_TRUE(cut);
  // The parser takes a line without its ending, so the CR LF is taken off first.
  EXPECT_TRUE(ParseCheckedLine(cut->substr(0, cut->size() - 2)));
  // An empty address, one with a tab or LF, or a date in another form would not read back, so the
  // formatter gives nothing.
  for (const CheckedRecord& record :
       {Record("2026-12-17", {}, ""), Record("2026-12-17", {}, "a\tb"),
        Record("2026-12-17", {}, "a\nb"), Record("17.12.2026", {}, "a")}) {
    EXPECT_FALSE(FormatCheckedLine(record)) << record.address;
  }
}

TEST(CheckedFile, ReadsTheLatestOfEachAddressAndSkipsEverythingElse) {
  TempFolder folder;
  std::string file = "2026-12-01\tno answer\thttp://a.example/\tconnection refused\r\n";
  file += "2026-12-03\tanswers\thttp://a.example/\t\r\n";
  file += "2026-12-02\terror 404\thttp://a.example/\tNot Found\n";  // earlier, LF only
  file += "2026-12-04\tno form\thttp://b.example/\tno field to fill\r\n";
  file += "2026-12-04\terror 500\thttp://b.example/\t\r\n";    // the same day: the later line
  file += "2026-12-05\tanswers\thttp://c.example/\r\n";        // three fields
  file += "2026-12-05\tanswers\thttp://c.example/\tx\ty\r\n";  // five
  file += "2026-12-05\tfine\thttp://c.example/\t\r\n";         // no verdict
  file += "2026-12-05\terror 200\thttp://c.example/\t\r\n";
  file += "2026-12-05\tanswers\t\t\r\n";                     // no address
  file += "2026-12-05\tanswers\thttp://c.ex\rample/\t\r\n";  // a lone CR
  file += "2026-12-05\tanswers\thttp://c.example/\t" + std::string(301, 'd') + "\r\n";
  file += "2026-12-0x\tanswers\thttp://c.example/\t\r\n";   // a letter in the date
  file += "2026-12-011\tanswers\thttp://c.example/\t\r\n";  // a date too long
  file += "2026-12\tanswers\thttp://c.example/\t\r\n";      // too short
  // The explicit length of 44 keeps the NUL inside the address, where a plain literal would end;
  // the address is still taken.
  file += std::string("2026-12-06\tno answer\thttp://d\0/\ttime limit\r\n", 44);
  // One very long junk line; the good line after it must still be read.
  file += std::string(300000, '\t') + "\r\n";
  file += "2026-12-07\tmoved to another site\thttp://e.example/\thttp://p.example/";
  WriteFile(folder / "checked.txt", file);

  CheckedLog log;
  log.Load(folder / "checked.txt");
  // Addresses a, b, d and e. For a, the line of 3 December beats the one of 2 December that stands
  // after it; each line for c breaks a rule, so c is absent.
  EXPECT_EQ(log.size(), 4u);
  ASSERT_TRUE(log.Latest("http://a.example/"));
  EXPECT_EQ(VerdictWord(log.Latest("http://a.example/")->verdict), "answers");
  ASSERT_TRUE(log.Latest("http://b.example/"));
  EXPECT_EQ(VerdictWord(log.Latest("http://b.example/")->verdict), "error 500");
  EXPECT_EQ(log.Latest("http://c.example/"), nullptr);
  ASSERT_TRUE(log.Latest(std::string("http://d\0/", 10)));
  ASSERT_TRUE(log.Latest("http://e.example/"));
  EXPECT_EQ(log.Latest("http://e.example/")->verdict.detail, "http://p.example/");
  EXPECT_EQ(ReadFile(folder / "checked.txt"), file);

  CheckedLog none;
  none.Load(folder / "missing.txt");
  EXPECT_EQ(none.size(), 0u);
}

TEST(CheckedFile, ACheckRewritesTheFileWholeWithItsLatestLines) {
  TempFolder folder;
  WriteFile(folder / "checked.txt",
            "2026-12-01\tno answer\thttp://a.example/\ttime limit\r\n"
            "junk\r\n\xff\xfe\r\n"
            "2026-12-01\tno form\thttp://b.example/\t\r\n");
  CheckedLog log;
  log.Load(folder / "checked.txt");
  log.Add(Record("2026-12-17", {VerdictKind::kAnswers}, "http://a.example/"));
  log.Add(Record("2026-12-17", {VerdictKind::kError, 410, "Gone"}, "http://c.example/"));
  std::string error;
  ASSERT_TRUE(WriteCheckedFile(folder / "checked.txt", log, error)) << error;
  // The junk lines are gone, a's old line is replaced, and b, not checked this time, keeps its
  // record of 1 December.
  EXPECT_EQ(ReadFile(folder / "checked.txt"),
            "2026-12-17\tanswers\thttp://a.example/\t\r\n"
            "2026-12-01\tno form\thttp://b.example/\t\r\n"
            "2026-12-17\terror 410\thttp://c.example/\tGone\r\n");

  EXPECT_FALSE(WriteCheckedFile(folder / "no-such-folder" / "checked.txt", log, error));
  EXPECT_FALSE(error.empty());
}

// The file as it is when the check ends, not as it was when the check began:
// another copy of the program, or a hand edit, changed it meanwhile.
TEST(CheckedFile, ACheckIsMergedWithTheFileAsItIsAtItsEnd) {
  TempFolder folder;
  const auto file = folder / "checked.txt";
  CheckedLog found;
  // Each address meets the file differently: mine is there already with the same record, day has a
  // rival of the same date, later has a newer line and older has an older one. All but later keep
  // the verdict found here.
  found.Add(Record("2026-12-17", {VerdictKind::kAnswers}, "http://mine.example/"));
  found.Add(Record("2026-12-17", {VerdictKind::kAnswers}, "http://day.example/"));
  found.Add(Record("2026-12-17", {VerdictKind::kAnswers}, "http://later.example/"));
  found.Add(Record("2026-12-17", {VerdictKind::kAnswers}, "http://older.example/"));
  // Lines appended while the check ran are in the file too, once each after.
  std::string error;
  // The file does not exist yet, so this append also creates it.
  ASSERT_TRUE(AppendCheckedRecords(
      file, {Record("2026-12-17", {VerdictKind::kAnswers}, "http://mine.example/")}, error))
      << error;
  AppendToFile(file,
               "2026-12-17\tno form\thttp://other.example/\t\r\n"  // another copy's
               "2026-12-17\tno form\thttp://day.example/\t\r\n"    // the same day
               "2026-12-18\tno form\thttp://later.example/\t\r\n"  // a later day
               "2026-12-01\tno form\thttp://older.example/\t\r\n"
               "not a line");
  // A newer date wins, as for later, and on equal dates the record found by this check wins, as
  // for day. The line for other, which this check did not visit, stays, and the malformed last
  // line is dropped.
  ASSERT_TRUE(MergeIntoCheckedFile(file, found, error)) << error;
  EXPECT_EQ(ReadFile(file),
            "2026-12-17\tanswers\thttp://day.example/\t\r\n"
            "2026-12-18\tno form\thttp://later.example/\t\r\n"
            "2026-12-17\tanswers\thttp://mine.example/\t\r\n"
            "2026-12-17\tanswers\thttp://older.example/\t\r\n"
            "2026-12-17\tno form\thttp://other.example/\t\r\n");

  // Appends are read as the last line of their address.
  ASSERT_TRUE(AppendCheckedRecords(
      file, {Record("2026-12-18", {VerdictKind::kError, 410, "Gone"}, "http://later.example/")},
      error));
  // The appended line has the same date as the one already in the file, so its place after it is
  // what makes it the latest.
  CheckedLog read;
  read.Load(file);
  ASSERT_TRUE(read.Latest("http://later.example/"));
  EXPECT_EQ(VerdictWord(read.Latest("http://later.example/")->verdict), "error 410");

  EXPECT_FALSE(AppendCheckedRecords(folder / "no-such-folder" / "checked.txt",
                                    {Record("2026-12-17", {VerdictKind::kAnswers}, "x")}, error));
  EXPECT_FALSE(MergeIntoCheckedFile(folder / "no-such-folder" / "checked.txt", found, error));
}

TEST(CheckTargets, BuiltInLabelsAreLookedUpAndSharedAddressesCheckedOnce) {
  // The table has addresses for botw and joeant only; the other eight built-in labels have none
  // and give no target.
  DirectoryTable table;
  table.Append("http://www.botw.example/submit");
  table.Append("http://www.joeant.example/add");
  testing::FakeList list;
  list.entries = {"botw",   "joeant",    "jasminedirectory", "avivadirectory", "gimpsy",
                  "skaffe", "exactseek", "ezilon",           "somuch",         "illumirate"};
  list.entries.push_back("http://mine.example/add");
  list.entries.push_back("http://www.botw.example/submit");  // an added link equal to botw's
  list.entries.push_back("botw");                            // as it stands: no lookup
  list.entries.push_back("http://mine.example/add");

  const auto targets = CheckTargets(table, list);
  std::vector<std::string> addresses, labels;
  for (const auto& target : targets) {
    addresses.push_back(target.address);
    labels.push_back(target.label);
  }
  // Fourteen entries give four targets: repeats of an address are folded into the first entry that
  // has it, which also gives the label.
  EXPECT_EQ(addresses, (std::vector<std::string>{"http://www.botw.example/submit",
                                                 "http://www.joeant.example/add",
                                                 "http://mine.example/add", "botw"}));
  EXPECT_EQ(labels,
            (std::vector<std::string>{"botw", "joeant", "http://mine.example/add", "botw"}));
  EXPECT_EQ(EntryAddress(table, list, 2), "");
}

TEST(CheckTargets, AMarkSaysTheVerdictItsDayAndDetail) {
  // The word gets a capital and the detail follows a colon, which goes when there is no detail. An
  // address that answers gets no mark at all.
  EXPECT_EQ(
      CheckMarkText(Record("2026-12-17", {VerdictKind::kNoAnswer, 0, "connection refused"}, "x")),
      "No answer on 2026-12-17: connection refused");
  EXPECT_EQ(CheckMarkText(Record("2026-12-17", {VerdictKind::kError, 404, "Not Found"}, "x")),
            "Error 404 on 2026-12-17: Not Found");
  EXPECT_EQ(CheckMarkText(Record("2026-12-17", {VerdictKind::kNoForm}, "x")),
            "No form on 2026-12-17");
  EXPECT_EQ(CheckMarkText(Record("2026-12-17", {VerdictKind::kAnswers}, "x")), "");

  // Five is the number to be checked. Three verdicts are added, so progress reads 3 of 5, and
  // kinds without a verdict are left out of the counts.
  CheckTally tally(5);
  tally.Add({VerdictKind::kAnswers});
  tally.Add({VerdictKind::kAnswers});
  tally.Add({VerdictKind::kError, 404});
  EXPECT_EQ(tally.ProgressText(), "3 of 5 checked");
  EXPECT_EQ(tally.CountsText(), "2 answer, 1 error");
}

}  // namespace
}  // namespace quillorn
