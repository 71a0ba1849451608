/*
 * Feeds hand-made fetch outcomes to Judge and pieces of HTML to PageHasFillableControl, and checks
 * the answers against tables. The two meet in the flag fillable_form: the HTML tests settle when a
 * page counts as having a form, and the verdict test takes the flag as given and settles what
 * follows from it. Nothing is fetched. Each verdict is also written as its word and read back, so
 * the words and their reader have to change together.
 */
#include "checks/check_verdict.h"

#include <gtest/gtest.h>

#include <string>

#include "checks/html_page.h"

namespace quillorn {
namespace {

constexpr const char* kHome = "http://dir.example/submit";
constexpr const char* kForm =
    "<html><body><form><input name=url><input type=submit></form></body></html>";

// Builds an outcome with a response; failure and unfollowed_redirect keep their defaults. The
// reason is "Not Found" from 400 up, whatever the status, which is why the case for status 400
// expects that text as its detail.
FetchOutcome Page(int status, std::string final_address, bool form = true,
                  std::string type = "text/html") {
  FetchOutcome outcome;
  outcome.status = status;
  outcome.reason = status >= 400 ? "Not Found" : "OK";
  outcome.final_address = std::move(final_address);
  outcome.content_type = std::move(type);
  outcome.fillable_form = form;
  return outcome;
}

// Builds an outcome without a response. The text is optional: the TLS case shows it in brackets
// after the fixed words, and for kOther it is the whole detail.
FetchOutcome Failed(FetchFailure failure, std::string text = {}) {
  FetchOutcome outcome;
  outcome.failure = failure;
  outcome.failure_text = std::move(text);
  return outcome;
}

TEST(CheckVerdict, EachResponseHasItsVerdict) {
  struct Case {
    const char* what;
    FetchOutcome outcome;
    std::string word;
    std::string detail;
  } cases[] = {
      {"a form", Page(200, kHome), "answers", ""},
      {"a form after a redirect on the same site", Page(200, "https://www.dir.example/new"),
       "answers", ""},
      {"no form", Page(200, kHome, false), "no form", "no field to fill"},
      {"not a web page", Page(200, kHome, false, "application/pdf"), "no form",
       "not a web page (application/pdf)"},
      {"no type said", Page(200, kHome, true, ""), "answers", ""},
      {"another site", Page(200, "http://parked.example/"), "moved to another site",
       "http://parked.example/"},
      {"another site that fails", Page(404, "http://parked.example/x"), "moved to another site",
       "http://parked.example/x"},
      {"a file: redirect",
       [] {
         // Neither helper sets unfollowed_redirect, so this outcome is built in place. No status
         // or failure is set, and the redirect alone must give the verdict.
         FetchOutcome o;
         o.unfollowed_redirect = "file:///etc/passwd";
         return o;
       }(),
       "moved to another site", "file:///etc/passwd (not followed)"},
      {"not found", Page(404, kHome, true), "error 404", "Not Found"},
      {"status 400", Page(400, kHome), "error 400", "Not Found"},
      {"status 399 is no error", Page(399, kHome, false), "no form", "no field to fill"},
      {"refused", Failed(FetchFailure::kRefused), "no answer", "connection refused"},
      {"name", Failed(FetchFailure::kNameNotFound), "no answer", "name not found"},
      {"reset", Failed(FetchFailure::kReset), "no answer", "connection reset"},
      {"TLS", Failed(FetchFailure::kTls, "certificate not trusted"), "no answer",
       "TLS failure (certificate not trusted)"},
      {"time", Failed(FetchFailure::kTimeLimit), "no answer", "time limit"},
      {"loop", Failed(FetchFailure::kRedirectLoop), "no answer", "redirect loop"},
      {"other", Failed(FetchFailure::kOther, "odd"), "no answer", "odd"},
  };
  for (const Case& c : cases) {
    const Verdict verdict = Judge(kHome, c.outcome);
    EXPECT_EQ(VerdictWord(verdict), c.word) << c.what;
    EXPECT_EQ(verdict.detail, c.detail) << c.what;
    // Every word the program writes reads back as the same verdict.
    const auto read = VerdictFromWord(VerdictWord(verdict));
    // The next lines dereference the result, so a word that fails to read must end the test here.
    ASSERT_TRUE(read) << c.what;
    // Only kind and status are compared, as the word does not carry the detail.
    EXPECT_EQ(read->kind, verdict.kind) << c.what;
    EXPECT_EQ(read->status, verdict.status) << c.what;
  }
}

TEST(CheckVerdict, OnlyTheProgramsWordsAreVerdicts) {
  // Near misses: wrong case, a trailing blank or tab, a missing or malformed number, and 200, a
  // well-formed status that is no error.
  for (const char* word : {"", "Answers", "answers ", "error", "error 200", "error 4040",
                           "error 4x4", "error -40", "moved", "no answer\t"}) {
    EXPECT_FALSE(VerdictFromWord(word)) << word;
  }
}

// The page's controls go through the filler's own rules.
TEST(HtmlPage, AFormIsOneTheFillerWouldWrite) {
  struct Case {
    const char* html;
    bool fillable;
  } cases[] = {
      {kForm, true},
      {"<form><textarea name=description></textarea></form>", true},
      {"<input name=email>", true},  // tag soup: no html, no form element
      {"<form><input name=password type=password></form>", true},  // its own site
      {"<form><select name=category><option>Arts</option></select></form>", true},
      {"<form><select name=cat><optgroup><option>Arts</optgroup></select>", true},
      {"<FORM><INPUT NAME=SiteName TYPE=TEXT></FORM>", true},
      {"<form><select name=category></select></form>", false},  // nothing to choose
      {"<form><select name=country><option>Arts</select></form>", false},
      {"<form><input name=url type=submit><input name=url type=checkbox></form>", false},
      {"<form><input name=url readonly><input name=title type=number></form>", false},
      {"<form><input name=captcha_url></form>", false},
      {"<FORM><INPUT NAME=url TYPE=DATE></FORM>", false},  // a type in capitals, not text
      {"<form><input name=q></form>", false},              // a search box no rule names
      {"<p>no form at all</p>", false},
      {"", false},
      {"\xff\xfe\x00<\x01", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageHasFillableControl(c.html, kHome), c.fillable) << c.html;
  }
}

TEST(HtmlPage, AHugeOrDeepPageIsReadWhole) {
  std::string many = "<form>";
  // Each span is 14 bytes, so the field comes after some 1.4 million bytes; a reader that stopped
  // at a smaller limit would miss it.
  for (int i = 0; i < 100000; ++i) many += "<span>x</span>";
  many += "<input name=url></form>";
  EXPECT_TRUE(PageHasFillableControl(many, kHome));

  // Deeper than any stack would take as recursion.
  std::string deep;
  // No div is closed, so each one nests in the one before and the field ends up 50000 levels down.
  for (int i = 0; i < 50000; ++i) deep += "<div>";
  deep += "<input name=title>";
  EXPECT_TRUE(PageHasFillableControl(deep, kHome));
}

}  // namespace
}  // namespace quillorn
