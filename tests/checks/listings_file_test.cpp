/*
 * Tests how a listing record becomes one tab-separated line and reads back, and how a log and an
 * update treat a file of such lines. The format tests come first because the file tests build much
 * of their expected content with FormatListingLine. Those work in a temporary folder of their own:
 * they change the file with UpdateListingsFile and compare its bytes, or load it into a
 * ListingsLog and look records up by title and address. Updates that permission bits must stop run
 * in a child process that has given up root's rights.
 */
#include "checks/listings_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "base/text_file.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;
using K = ListingKind;
using P = ListingPlace;

// Leaves found_page and given_page empty; a test that needs them sets them afterwards. The default
// state is the one written as "not verified".
ListingRecord Record(std::string title, std::string address, ListingState state = {},
                     std::string verified = "", std::string note = "") {
  ListingRecord record;
  record.title = std::move(title);
  record.address = std::move(address);
  record.state = std::move(state);
  record.verified = std::move(verified);
  record.note = std::move(note);
  return record;
}

// Runs `attempt` as a user that is not root (which writes anywhere): 0 when
// it succeeded, 1 when it failed, 3 when the rights could not be given up.
int AsAnotherUser(const std::function<bool()>& attempt) {
  // The rights are given up in a child so that the test itself keeps them for the chmod calls that
  // follow. What `attempt` assigns, such as an error text, stays in the child; only the exit code
  // comes back.
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first, since a process that has given up user 0 may no longer change its
    // group. A run that is not root skips this and tries as it is.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    // _exit leaves out the exit handlers and output buffers copied from the parent, which would
    // otherwise run or be written a second time.
    _exit(attempt() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal gives -1, so a crash is not mistaken for the failure a test expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ListingsFile, ARecordIsOneLineThatReadsBackAsItself) {
  // All nine fields are filled, so two columns that changed places would show.
  ListingRecord full = Record("Shop", "http://dir.example/submit",
                              {K::kListed, P::kRedirect, "nofollow ugc"}, "2026-12-17", "mailed");
  full.found_page = "http://dir.example/out?id=7";
  full.given_page = "http://dir.example/shop.html";
  // The title's bytes are not valid UTF-8: they must pass through both ways without being
  // converted or refused.
  ListingRecord odd_bytes = Record("Caf\xe9 \xff", "http://d\xc3\xa9.example/",
                                   {K::kLost, P::kResults, ""}, "2026-01-02", "Grüße");
  const struct {
    ListingRecord record;
    std::string line;
    // Differs from `record` only in the last case. There the tab, CR and LF of the note each
    // become one space, so "\r\n" leaves two, and the rel words come out in lower case, in a fixed
    // order and without "noopener".
    ListingRecord read;  // what the line reads as
  } cases[] = {
      {full,
       "2026-12-17\tShop\thttp://dir.example/submit\tlisted\tthrough the directory's "
       "redirect\tnofollow ugc\thttp://dir.example/out?id=7\thttp://dir.example/shop.html\tmailed"
       "\r\n",
       full},
      // A note given before any verification.
      {Record("Shop", "http://a.example/", {}, "", "ask again in May"),
       "\tShop\thttp://a.example/\tnot verified\t\t\t\t\task again in May\r\n",
       Record("Shop", "http://a.example/", {}, "", "ask again in May")},
      {Record("", "http://a.example/"), "\t\thttp://a.example/\tnot verified\t\t\t\t\t\r\n",
       Record("", "http://a.example/")},
      {odd_bytes,
       "2026-01-02\tCaf\xe9 \xff\thttp://d\xc3\xa9.example/\tlost\ton the results\t\t\t\tGrüße\r\n",
       odd_bytes},
      // The user's words cannot break the line; rel words are kept as a link
      // tells them.
      {Record("Shop", "http://a.example/", {K::kListed, P::kResults, "UGC\tnofollow noopener"},
              "2026-12-17", "line one\r\nline two\tend"),
       "2026-12-17\tShop\thttp://a.example/\tlisted\ton the results\tnofollow ugc\t\t\tline one  "
       "line two end\r\n",
       Record("Shop", "http://a.example/", {K::kListed, P::kResults, "nofollow ugc"}, "2026-12-17",
              "line one  line two end")},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> line = FormatListingLine(c.record);
    // Stops the test on a mismatch because the next line dereferences the result. The parser takes
    // a line without its end, hence the two characters cut off for "\r\n".
    ASSERT_EQ(line, c.line);
    EXPECT_EQ(ParseListingLine(std::string_view(*line).substr(0, line->size() - 2)), c.read)
        << *line;
  }
  // Unlike a note, a title or address with a tab or line break is refused, not cleaned: the two
  // together name the listing, and a changed byte would name another one. An empty address and a
  // date in another form are refused too.
  for (const ListingRecord& refused :
       {Record("Shop", ""), Record("Sh\top", "http://a.example/"),
        Record("Shop", "http://a.example/\n"), Record("Shop", "http://a\r.example/"),
        Record("Shop", "http://a.example/", {}, "17.12.2026")}) {
    EXPECT_FALSE(FormatListingLine(refused)) << refused.title << " " << refused.address;
  }
}

TEST(ListingsFile, OnlyLinesTheProgramWritesAreRecords) {
  // A record has nine fields and so eight tabs, with empty fields keeping theirs. The words for
  // the state must match in case as well, and the day needs two digits.
  for (const std::string_view line : {
           "",
           "# my listings",
           "2026-12-17\tShop\thttp://a.example/\tlisted\ton the results\t\t\t",  // eight fields
           "2026-12-17\tShop\thttp://a.example/\tlisted\ton the results\t\t\t\t\tx",  // ten
           "2026-12-17\tShop\t\tlisted\ton the results\t\t\t\t",                      // no address
           "17.12.2026\tShop\thttp://a.example/\tlisted\ton the results\t\t\t\t",
           "2026-12-1\tShop\thttp://a.example/\tlisted\ton the results\t\t\t\t",
           "2026-12-17\tShop\thttp://a.example/\tListed\ton the results\t\t\t\t",
           "2026-12-17\tShop\thttp://a.example/\tgone\t\t\t\t\t",
           "2026-12-17\tShop\thttp://a.example/\tlisted\tsomewhere\t\t\t\t",
           "2026-12-17\tShop\thttp://a.example/\tlisted\ton the results\tugc nofollow\t\t\t\t",
           "2026-12-17\tShop\thttp://a.example/\tlisted\ton the results\tnoopener\t\t\t\t",
           "2026-12-17\tShop\thttp://a.example/\tlisted\ton the results\t\t\t\tlone\rCR",
       }) {
    EXPECT_FALSE(ParseListingLine(line)) << line;
  }
}

TEST(ListingsFile, ReadsTheLastLineOfEachListing) {
  TempFolder folder;
  // The lines end in "\r\n", in "\n" and, for the last one, in nothing; each of these must still
  // be read.
  WriteFile(folder / "listings.txt",
            "2026-12-01\tShop\thttp://a.example/\tlisted\ton the results\t\t\t\t\r\n"
            "junk\r\n"
            "\tShop\thttp://b.example/\tnot verified\t\t\t\t\tnote\n"
            "2026-12-09\tShop\thttp://a.example/\tlost\ton the results\t\t\t\t\r\n"
            "2026-12-09\tBlog\thttp://a.example/\tnot found\t\t\t\t\t");
  ListingsLog log;
  log.Load(folder / "listings.txt");
  // Four of the five lines are records, and two of them share title and address, so the later one,
  // "lost", replaces the first.
  EXPECT_EQ(log.size(), 3u);
  ASSERT_TRUE(log.Find("Shop", "http://a.example/"));
  EXPECT_EQ(log.Find("Shop", "http://a.example/")->state.kind, K::kLost);
  ASSERT_TRUE(log.Find("Shop", "http://b.example/"));
  EXPECT_EQ(log.Find("Shop", "http://b.example/")->note, "note");
  ASSERT_TRUE(log.Find("Blog", "http://a.example/"));
  // Both halves of the key count: there is a Blog listing and there is a listing at b, but not the
  // two together.
  EXPECT_EQ(log.Find("Blog", "http://b.example/"), nullptr);

  // A file that does not exist loads as an empty log.
  ListingsLog none;
  none.Load(folder / "missing.txt");
  EXPECT_EQ(none.size(), 0u);
}

TEST(ListingsFile, AChangeReplacesItsLinesInPlaceAndKeepsEveryOtherByte) {
  TempFolder folder;
  const auto file = folder / "listings.txt";
  // Ends in a bare "\n", which must survive the update although new lines are written with "\r\n".
  const std::string kept_record = "2026-12-01\tShop\thttp://b.example/\tnot found\t\t\t\t\t\n";
  // None of these lines reads as a record: the place is unknown, the bytes are no text, or the
  // line is empty. They must be kept all the same.
  const std::string others =
      "# written by a later version\r\n"
      "2026-12-01\tShop\thttp://c.example/\tlisted\ton the moon\t\t\t\t\r\n"
      "\xff\xfe\r\n"
      "\r\n";
  // The listing at a has two lines, with other content between them, and the last line has no end.
  WriteFile(file, "2026-12-01\tShop\thttp://a.example/\tlisted\ton the results\t\t\t\t\r\n" +
                      kept_record + others +
                      "2026-12-02\tShop\thttp://a.example/\tnot found\t\t\t\t\t\r\n"
                      "no line end");
  const ListingRecord a =
      Record("Shop", "http://a.example/", {K::kLost, P::kResults, ""}, "2026-12-17");
  const ListingRecord d = Record("Shop", "http://d.example/", {}, "", "new");
  std::string error;
  // `d` is passed twice but must be added once, and new listings follow in the order they were
  // first given.
  ASSERT_TRUE(UpdateListingsFile(file, {a, d, Record("Shop", "http://e.example/"), d}, error))
      << error;
  // The new line for a stands where its first one stood and its second one is gone. "no line end"
  // gains a "\r\n", without which the line for d would run on from it.
  EXPECT_EQ(ReadFile(file), *FormatListingLine(a) + kept_record + others + "no line end\r\n" +
                                *FormatListingLine(d) +
                                *FormatListingLine(Record("Shop", "http://e.example/")));

  ListingsLog log;
  log.Load(file);
  // These are a, b, d and e; the line for c does not count, as its place is not a known one.
  EXPECT_EQ(log.size(), 4u);
  ASSERT_TRUE(log.Find("Shop", "http://a.example/") && log.Find("Shop", "http://d.example/"));
  EXPECT_EQ(*log.Find("Shop", "http://a.example/"), a);
  EXPECT_EQ(*log.Find("Shop", "http://d.example/"), d);
}

// The file as it is when the change is written, not as it was read: another
// copy of the program, or a hand edit, changed it meanwhile.
TEST(ListingsFile, AChangeIsMergedWithWhatAnotherWriterAddedMeanwhile) {
  TempFolder folder;
  const auto file = folder / "listings.txt";
  std::string error;
  const ListingRecord a = Record("Shop", "http://a.example/", {}, "", "first");
  // The file does not exist yet, so this update creates it.
  ASSERT_TRUE(UpdateListingsFile(file, {a}, error)) << error;
  ListingsLog log;
  log.Load(file);

  const std::string theirs =
      "2026-12-17\tBlog\thttp://a.example/\tlisted\ton the results\t\t\t\t\r\n";
  // Added after the log was loaded, so an update written from the log's contents would lose this
  // line.
  ASSERT_TRUE(AppendToFile(file, theirs));
  ASSERT_TRUE(log.Find("Shop", "http://a.example/"));
  ListingRecord changed = *log.Find("Shop", "http://a.example/");
  changed.note = "second";
  ASSERT_TRUE(UpdateListingsFile(file, {changed}, error)) << error;
  EXPECT_EQ(ReadFile(file), *FormatListingLine(changed) + theirs);
}

TEST(ListingsFile, AFailedUpdateLeavesTheFileAsItWas) {
  TempFolder folder;
  const auto file = folder / "listings.txt";
  const std::string before =
      "2026-12-01\tShop\thttp://a.example/\tlisted\ton the results\t\t\t\t\n"
      "junk\r\n";
  WriteFile(file, before);
  const ListingRecord change = Record("Shop", "http://a.example/", {}, "", "changed");
  std::string error;

  // One record that cannot be written stops them all.
  EXPECT_FALSE(UpdateListingsFile(file, {change, Record("Shop", "")}, error));
  // The first record alone could have been written, so the records must be checked before the file
  // is touched.
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(file), before);

  // A folder that cannot be written to.
  chmod(folder.path().c_str(), 0555);
  // The file stays readable, so it is not the reading that stops this update. The expected 1 also
  // tells a refused update from a 3, where nothing was tried.
  chmod(file.c_str(), 0644);
  EXPECT_EQ(AsAnotherUser([&] { return UpdateListingsFile(file, {change}, error); }), 1);
  EXPECT_EQ(ReadFile(file), before);

  // A file that is there but cannot be read is not replaced by one without
  // its lines, though the folder could take it.
  chmod(folder.path().c_str(), 0777);
  // Write permission without read permission: taking the unreadable file for an empty one would
  // drop the junk line.
  chmod(file.c_str(), 0200);
  EXPECT_EQ(AsAnotherUser([&] { return UpdateListingsFile(file, {change}, error); }), 1);
  // The test reads the file itself next, and needs the right to do so when it is not root.
  chmod(file.c_str(), 0644);
  EXPECT_EQ(ReadFile(file), before);

  // A missing file is created but a missing folder is not: the update fails and leaves no folder
  // behind.
  EXPECT_FALSE(UpdateListingsFile(folder / "no-such-folder" / "listings.txt", {change}, error));
  EXPECT_FALSE(std::filesystem::exists(folder / "no-such-folder"));
}

TEST(ListingsFile, ALinkedFileIsWrittenThroughAndStaysALink) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "synced");
  WriteFile(folder / "synced" / "listings.txt", "junk\r\n");
  // The target is relative to the folder the link is in, not to the working directory.
  std::filesystem::create_symlink("synced/listings.txt", folder / "listings.txt");
  const ListingRecord a = Record("Shop", "http://a.example/", {}, "", "note");
  std::string error;
  ASSERT_TRUE(UpdateListingsFile(folder / "listings.txt", {a}, error)) << error;
  // Renaming a new file over the link's own path would turn the link into a plain file and leave
  // the one in `synced` as it was.
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "listings.txt"));
  EXPECT_EQ(ReadFile(folder / "synced" / "listings.txt"), "junk\r\n" + *FormatListingLine(a));
}

}  // namespace
}  // namespace quillorn
