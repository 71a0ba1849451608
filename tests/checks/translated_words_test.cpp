// The program's words under German, from the built German catalogue: what is
// shown is in German, what is written into files stays in the files' own words.
#include <clocale>
#include <locale>
#include <optional>
#include <string>
#include <vector>

#include <glib/gi18n.h>
#include <gtest/gtest.h>

#include "base/translations.h"
#include "checks/check_targets.h"
#include "checks/checked_file.h"
#include "checks/listings_file.h"
#include "checks/submission_rows.h"
#include "records/record_date.h"
#include "records/submission_log.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

// Runs the process in `language` (as the program does from LANG) while alive,
// C++ streams included, as gtkmm sets them; C again after.
class Language {
 public:
  // `setlocale` returns null when the system lacks the locale. The C++ locale is then left alone,
  // because constructing `std::locale` with an unknown name throws.
  explicit Language(const char* language) {
    bindtextdomain(kTextDomain, QUILLORN_LOCALE_DIR);
    bind_textdomain_codeset(kTextDomain, "UTF-8");
    textdomain(kTextDomain);
    chosen_ = std::setlocale(LC_ALL, language) != nullptr;
    if (chosen_) std::locale::global(std::locale(language));
  }
  // Goes back to "C" rather than to what was set before, so objects of this class must not be
  // nested. The text domain stays bound, but gettext does not translate in the "C" locale.
  ~Language() {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
  }
  bool chosen() const { return chosen_; }

 private:
  bool chosen_ = false;
};

// Not wrapped in a block, because `german` must live to the end of the calling test. The skip and
// the assertion both return from that test, so the macro fits only void functions. The last check
// tells an installed locale from a readable catalogue: without the catalogue, gettext gives back
// "Next".
#define IN_GERMAN()                                                       \
  Language german("de_DE.UTF-8");                                         \
  if (!german.chosen())                                                   \
    GTEST_SKIP() << "the locale de_DE.UTF-8 is missing (install-deps.sh " \
                    "makes it)";                                          \
  ASSERT_STREQ(_("Next"), "Weiter") << "the German catalogue is not read"

// Everything the program writes about checks, listings and submissions, in
// one string: the files' bytes and the export.
std::string WrittenFiles(const testing::TempFolder& folder) {
  // Used in all the records. It is checked because a date written in the style of the locale would
  // not be a record date.
  const std::string date = LocalDate();
  EXPECT_TRUE(IsRecordDate(date)) << date;
  std::string error;
  // Details such as "time limit" and "not a web page (image/png)" have German forms when shown, so
  // a translation that slipped into the writing would change these bytes.
  const std::vector<CheckedRecord> checked = {
      {date, {VerdictKind::kNoAnswer, 0, "time limit"}, "http://a.example/"},
      {date, {VerdictKind::kError, 404, "Not Found"}, "http://b.example/"},
      {date, {VerdictKind::kMoved, 0, "http://c.example/ (not followed)"}, "http://d.example/"},
      {date, {VerdictKind::kNoForm, 0, "not a web page (image/png)"}, "http://e.example/"},
      {date, {VerdictKind::kAnswers}, "http://f.example/"}};
  EXPECT_TRUE(AppendCheckedRecords(folder / "checked.txt", checked, error)) << error;
  ListingRecord listing;
  listing.title = "Shop";
  listing.address = "http://a.example/";
  listing.verified = date;
  listing.state = {ListingKind::kListed, ListingPlace::kResults, "nofollow"};
  listing.note = "a note";
  // Shares the title and the date with the first record. The state is replaced whole, so neither
  // the place nor "nofollow" is carried over.
  ListingRecord lost = listing;
  lost.address = "http://b.example/";
  lost.state = ListingState{};
  lost.state.kind = ListingKind::kLost;
  lost.note.clear();
  EXPECT_TRUE(UpdateListingsFile(folder / "listings.txt", {listing, lost}, error)) << error;
  for (const char* address : {"http://a.example/", "http://b.example/"}) {
    EXPECT_TRUE(AppendSubmission(folder / "submitted.txt", {date, "Shop", address}));
  }

  // The export is built from the files just written, so under German the readers must also
  // recognise the words in them.
  SubmissionLog sent;
  sent.Load(folder / "submitted.txt");
  ListingsLog listings;
  listings.Load(folder / "listings.txt");
  CheckedLog checks;
  checks.Load(folder / "checked.txt");
  // No labels are given, and the null profile takes in every row.
  const std::string csv = SubmissionsCsv(SubmissionRows(
      sent, listings, checks, [](std::string_view) { return std::string(); }, std::nullopt));
  return testing::ReadFile(folder / "checked.txt") + testing::ReadFile(folder / "listings.txt") +
         testing::ReadFile(folder / "submitted.txt") + csv;
}

TEST(TranslatedWords, FilesAndTheExportKeepTheirWordsUnderGerman) {
  // The English text must be made first, as the macro below switches the language for the rest of
  // the test. The inner block removes its folder, and the second run gets a new one, so its
  // appended records do not follow the first run's.
  std::string english;
  {
    testing::TempFolder folder;
    english = WrittenFiles(folder);
  }
  // Two empty results would also be equal, so the words are looked for in the English text first.
  EXPECT_NE(english.find("\tno answer\thttp://a.example/\ttime limit\r\n"), std::string::npos);
  EXPECT_NE(english.find("listed"), std::string::npos);
  IN_GERMAN();
  testing::TempFolder folder;
  EXPECT_EQ(WrittenFiles(folder), english);
}

TEST(TranslatedWords, ShownVerdictsAndDetailsAreGermanWithWhatServersSaidKept) {
  IN_GERMAN();
  // The program's own words are translated, while what follows a colon or stands in brackets is
  // kept. "time limits apply" begins with "time limit" but is not that detail, so it stays whole.
  const struct {
    const char* detail;
    const char* shown;
  } cases[] = {
      {"time limit", "Zeitlimit"},
      {"a challenge page", "eine Prüfseite gegen Bots"},
      {"TLS failure (unacceptable certificate)", "TLS-Fehler (unacceptable certificate)"},
      {"http://c.example/ (not followed)", "http://c.example/ (nicht gefolgt)"},
      {"not a web page (image/png)", "keine Webseite (image/png)"},
      {"error 403: Forbidden", "Fehler 403: Forbidden"},
      {"no form: no field to fill", "kein Formular: kein Feld zum Ausfüllen"},
      {"moved to another site: http://c.example/", "auf andere Site umgezogen: http://c.example/"},
      // What a server or the system said, and a word only at the start.
      {"Not Found", "Not Found"},
      {"time limits apply", "time limits apply"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownDetail(c.detail), c.shown) << c.detail;

  EXPECT_EQ(ShownVerdictWord({VerdictKind::kError, 500}), "Fehler 500");
  // The date keeps its form within the German sentence. "connection refused" is translated, while
  // "Not Found" in the next check stays as the server said it.
  EXPECT_EQ(CheckMarkText({"2026-12-17", {VerdictKind::kNoAnswer, 0, "connection refused"}, "x"}),
            "Keine Antwort am 2026-12-17: Verbindung abgelehnt");
  EXPECT_EQ(CheckMarkText({"2026-12-17", {VerdictKind::kError, 404, "Not Found"}, "x"}),
            "Fehler 404 am 2026-12-17: Not Found");
}

TEST(TranslatedWords, CountsTakeGermanPluralsAndListingStatesTheirGermanWords) {
  IN_GERMAN();
  // 5 is the total and two results are added, hence "2 von 5". The second "answers" below turns "1
  // antwortet" into "2 antworten"; "ohne Antwort" has the same form for any number.
  CheckTally checks(5);
  checks.Add({VerdictKind::kAnswers});
  checks.Add({VerdictKind::kNoAnswer});
  EXPECT_EQ(checks.ProgressText(), "2 von 5 geprüft");
  EXPECT_EQ(checks.CountsText(), "1 antwortet, 1 ohne Antwort");
  checks.Add({VerdictKind::kAnswers});
  EXPECT_EQ(checks.CountsText(), "2 antworten, 1 ohne Antwort");

  // A total above 999 is needed here: a C++ stream under the German locale would write 3.000.
  ListingTally listings(3000);
  listings.Add(ListingKind::kListed);
  listings.Add(ListingKind::kNotVerified);
  // Counts are written without grouping, as in English.
  EXPECT_EQ(listings.ProgressText(), "2 von 3000 geprüft");
  EXPECT_EQ(listings.CountsText(), "1 gelistet, 1 nicht geprüft");
  // The same state goes through both functions: ShownListingText gives the German text for the
  // window, and ListingText below gives the English words.
  EXPECT_EQ(ShownListingText({ListingKind::kListed, ListingPlace::kResults, "nofollow"}),
            "gelistet in den Suchergebnissen (nofollow)");
  EXPECT_EQ(ShownListingKind(ListingKind::kNoSearch), "keine Suche");
  // The words of the files are still read back.
  EXPECT_EQ(ListingText({ListingKind::kListed, ListingPlace::kResults, "nofollow"}),
            "listed on the results (nofollow)");
}

}  // namespace
}  // namespace quillorn
