/*
 * Runs FillFormFields on pages held in memory and checks which fields and options it changes and
 * what it reports. FakePage stands for the page: it logs a text write as "document:element=value"
 * and a selection as "document:element#option", and it can be told to fail at a chosen operation.
 * Fields start out as "old", and TaggedValues gives each profile value its own letter, so the end
 * state shows which rule wrote last. The walk goes through documents and elements in order, and a
 * failing operation ends it while keeping what was already written.
 */
#include "automation/form_filler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "automation/fake_page.h"
#include "automation/tagged_values.h"

namespace quillorn {
namespace {

using ::testing::ElementsAre;
using testing::FakeElement;
using testing::FakePage;
using testing::Field;
using testing::List;
using testing::Other;
using testing::TaggedValues;

// A rule holds if the upper-cased name contains its keyword. Rules do not exclude each other: each
// one that holds writes, so the last one decides. "url_title" first gets T from the title rule and
// then U from the address rule, and ends as U. Changing the order of the rules would therefore
// change the results here.
TEST(FillFormFields, FieldRulesByName) {
  // "old" is the field's value before the fill: no rule matched.
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {
      {"title", "T"},
      {"sitename", "T"},
      {"linkname", "T"},
      {"site_name", "T"},
      {"link_name", "T"},
      {"url", "U"},
      {"site_link", "U"},
      {"site_url", "U"},  // also a hidden input: the type plays no part
      {"description", "D"},
      {"dsc", "D"},
      {"content", "D"},
      {"keywords", "K"},
      {"Email", "E"},
      {"EMAIL", "E"},
      {"e-mail", "E"},
      {"contact_email", "E"},  // rule 3 (CONT), then rule 5
      {"password", "P"},
      {"recip_url", "R"},  // rule 2, then rule 7
      {"backlink_url", "R"},
      {"directory", "R"},  // DIRECTORY holds REC
      {"rlink", "R"},
      {"feedback_text", "R"},  // TEXT without CODE
      {"backlink_code", "R"},  // CODE without TEXT
      {"backlink_code_text", "old"},
      {"contact_name", "N"},  // rule 3, then rule 8
      {"your_name", "N"},
      {"name", "N"},
      {"sitename_url", "U"},  // rule 1, then rule 2; rule 8 does not hold
      {"url_title", "U"},
      {"keyword_title", "K"},
      {"pass_name", "N"},
      {"category", "old"},  // CAT is for lists only
      {"comments", "old"},
      {"submit", "old"},
      {"", "old"},
  };
  for (const Case& c : cases) {
    FakePage page({Field(c.name)});
    const FillReport report = FillFormFields(page, TaggedValues());
    EXPECT_EQ(page.documents[0][0].value, c.value) << c.name;
    EXPECT_FALSE(report.ended_early) << c.name;
  }
}

// The log shows the overwritten values too. The count is of writes, not of fields: three fields
// with two matching rules each give 6.
TEST(FillFormFields, EveryRuleThatHoldsWritesInRuleOrder) {
  FakePage page({Field("contact_email"), Field("recip_url"), Field("contact_name")});
  const FillReport report = FillFormFields(page, TaggedValues());
  EXPECT_THAT(page.log, ElementsAre("0:0=D", "0:0=E", "0:1=U", "0:1=R", "0:2=D", "0:2=N"));
  EXPECT_EQ(report.values_written, 6u);
}

// Tags are compared whole and without regard to case, unlike names, where a contained keyword is
// enough: "INPUTS" is not an input.
TEST(FillFormFields, FieldRulesApplyToInputTextareaAndPasswordTagsOnly) {
  struct Case {
    const char* tag;
    const char* value;
  } cases[] = {
      {"INPUT", "T"},    {"input", "T"},    {"TextArea", "T"},
      {"PASSWORD", "T"},  // a tag, not a type
      {"DIV", "old"},    {"BUTTON", "old"}, {"INPUTS", "old"},
      {"", "old"},       {"SELECT", "old"},  // a list named "title": no list rule holds
  };
  for (const Case& c : cases) {
    FakePage page({Field("title", c.tag)});
    FillFormFields(page, TaggedValues());
    EXPECT_EQ(page.documents[0][0].value, c.value) << c.tag;
  }
}

// Three things protect a field whatever rule its name matches: a type that does not hold free
// text, the read-only flag, and a name containing "captcha". Types are compared without regard to
// case, and an unknown or missing type counts as text, as it does in browsers. Being hidden is no
// protection by itself: "site_url" is written when hidden, but not when it is also read-only.
TEST(FillFormFields, OnlyFieldsThatHoldFreeTextAreWritten) {
  // "old" is the field's value before the fill: it was left alone.
  struct Case {
    const char* tag;
    const char* type;
    bool read_only;
    const char* name;
    const char* value;
  } cases[] = {
      // Free text a person types, hidden fields and unknown kinds included.
      {"INPUT", "text", false, "title", "T"},
      {"INPUT", "search", false, "keywords", "K"},
      {"INPUT", "url", false, "url", "U"},
      {"INPUT", "tel", false, "your_name", "N"},
      {"INPUT", "email", false, "email", "E"},
      {"INPUT", "password", false, "password", "P"},
      {"INPUT", "hidden", false, "site_url", "U"},
      {"INPUT", "", false, "title", "T"},
      {"INPUT", "TEXT", false, "title", "T"},
      {"INPUT", "no-such-type", false, "title", "T"},
      {"TEXTAREA", "", false, "description", "D"},
      {"PASSWORD", "", false, "pass", "P"},
      // Values the page keeps for itself.
      {"INPUT", "submit", false, "Back", "old"},
      {"INPUT", "button", false, "title", "old"},
      {"INPUT", "reset", false, "title", "old"},
      {"INPUT", "image", false, "title", "old"},
      {"INPUT", "checkbox", false, "reciprocal_agree", "old"},
      {"INPUT", "radio", false, "description_style", "old"},
      {"INPUT", "file", false, "upload_url", "old"},
      {"INPUT", "number", false, "keyword_count", "old"},
      {"INPUT", "range", false, "title", "old"},
      {"INPUT", "color", false, "title", "old"},
      {"INPUT", "date", false, "desired_date", "old"},
      {"INPUT", "time", false, "title", "old"},
      {"INPUT", "datetime-local", false, "title", "old"},
      {"INPUT", "month", false, "title", "old"},
      {"INPUT", "week", false, "title", "old"},
      {"INPUT", "Checkbox", false, "title", "old"},
      {"INPUT", "text", true, "title", "old"},
      {"TEXTAREA", "", true, "RECPR_TEXT", "old"},
      {"INPUT", "hidden", true, "site_url", "old"},
      {"INPUT", "hidden", false, "recaptcha_challenge_field", "old"},
      {"INPUT", "text", false, "Captcha_Answer", "old"},
  };
  for (const Case& c : cases) {
    FakePage page({Field(c.name, c.tag, c.type, c.read_only)});
    FillFormFields(page, TaggedValues());
    EXPECT_EQ(page.documents[0][0].value, c.value)
        << c.tag << " " << c.type << (c.read_only ? " readonly " : " ") << c.name;
  }
}

// The fake would fail if a write were tried, and that would end the walk. Reaching the email field
// thus proves the type was checked before writing.
TEST(FillFormFields, AFileInputIsLeftAloneAndTheWalkGoesOn) {
  FakeElement upload = Field("upload_url", "INPUT", "file");
  upload.fails = "WriteValue";  // a page refuses a value for a file input
  FakePage page({Field("title"), upload, Field("email")});
  const FillReport report = FillFormFields(page, TaggedValues());
  EXPECT_FALSE(report.ended_early) << report.failure;
  EXPECT_THAT(page.log, ElementsAre("0:0=T", "0:2=E"));
}

// Upper-casing is for matching only and never touches the value. Invalid bytes also pass through
// here; PlanFill replaces them when it builds its JSON.
TEST(FillFormFields, ValuesAreWrittenUnchanged) {
  FillValues values = TaggedValues();
  values.ActiveProfile.Description = "line 1\r\nline 2\r\n";
  values.ActiveProfile.Title = "caf\xC3\xA9 \xFF";  // case kept, invalid byte kept
  FakePage page({Field("description", "TEXTAREA"), Field("title")});
  FillFormFields(page, values);
  EXPECT_EQ(page.documents[0][0].value, "line 1\r\nline 2\r\n");
  EXPECT_EQ(page.documents[0][1].value, "caf\xC3\xA9 \xFF");
}

// A matching rule writes its value even when it is empty, so old content is cleared. Fields no
// rule matches keep theirs.
TEST(FillFormFields, EmptyProfileClearsMatchedFieldsOnly) {
  FakePage page({Field("title"), Field("email"), Field("pass"), Field("comments"), Field("")});
  FillValues empty;
  // Without a site for the password, the "pass" field would be withheld and stay "old" instead of
  // being cleared.
  empty.PasswordSite = TaggedValues().PasswordSite;
  const FillReport report = FillFormFields(page, empty);
  std::vector<std::string> values;
  for (const FakeElement& e : page.documents[0]) values.push_back(e.value);
  EXPECT_THAT(values, ElementsAre("", "", "", "old", "old"));
  EXPECT_EQ(report.values_written, 3u);
}

// An option without text matches no keyword, not even an empty one, so of the five options here
// only 1 and 3 match.
TEST(FillFormFields, EmptyOptionKeywordSelectsEveryNonEmptyOption) {
  for (const bool multiple : {false, true}) {
    FakePage page({List("category", {"", "Arts", "", "Business", ""}, multiple)});
    const FillReport report = FillFormFields(page, TaggedValues());
    // A single-choice list keeps the last one selected, and only that one is:
    // selecting each in turn costs a deselection of all the others each time.
    // A multiple-choice list keeps them all.
    if (multiple) {
      EXPECT_THAT(page.log, ElementsAre("0:0#1", "0:0#3"));
      EXPECT_THAT(page.Selected(0, 0), ElementsAre(1, 3));
      EXPECT_EQ(report.options_selected, 2u);
    } else {
      EXPECT_THAT(page.log, ElementsAre("0:0#3"));
      EXPECT_THAT(page.Selected(0, 0), ElementsAre(3));
      EXPECT_EQ(report.options_selected, 1u);
    }
  }
}

// The category rule (L1) and the affiliate rule (L2) each select their own last match, one after
// the other. With x1, y1, xy, z, L1 matches 0 and 2 and L2 matches 1 and 2, so option 2 is
// selected twice. With y1 in front, L1 selects 2 and L2 then moves the choice to 0.
TEST(FillFormFields, ASingleChoiceListEndsAsIfEveryMatchHadBeenSelected) {
  FillValues values = TaggedValues();
  values.CategoryOption = "x";
  values.AffOption = "y";
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> log;
    std::vector<std::size_t> selected;
  } cases[] = {
      {{"x1", "y1", "xy", "z"}, {"0:0#2", "0:0#2"}, {2}},  // L1's last, then L2's last
      {{"y1", "x1", "x2", "z"}, {"0:0#2", "0:0#0"}, {0}},  // L2 comes after L1
      {{"x1", "x2", "z"}, {"0:0#1"}, {1}},                 // no option for L2
      {{"z", "w"}, {}, {}},                                // nothing matches: as the page had it
  };
  for (const Case& c : cases) {
    FakePage page({List("cat_aff", c.options)});
    FillFormFields(page, values);
    EXPECT_EQ(page.log, c.log) << c.options[0];
    EXPECT_EQ(page.Selected(0, 0), c.selected) << c.options[0];
  }
}

// Keyword and option text are both upper-cased, so "arts" is found inside "MARTS", while "art" is
// too short to contain it. Accents still count: "ete" does not match the accented keyword.
TEST(FillFormFields, OptionKeywordsMatchUpperCasedContainedText) {
  FillValues values = TaggedValues();
  values.CategoryOption = "arts";
  values.AffOption = "\xC3\xA9t\xC3\xA9";  // "été"
  FakePage page({
      List("Category", {"Arts & Culture", "Business", "MARTS", "", "art"}, true),
      List("affiliate", {"\xC3\x89T\xC3\x89 2024", "ete", "Summer"}, true),
  });
  FillFormFields(page, values);
  EXPECT_THAT(page.Selected(0, 0), ElementsAre(0, 2));
  EXPECT_THAT(page.Selected(0, 1), ElementsAre(0));
}

// The two rules run one after the other, not option by option. Option 2, "xy", matches both and is
// counted twice, which gives 4 selections for 3 distinct options.
TEST(FillFormFields, CatAffListRunsL1ThenL2) {
  FillValues values = TaggedValues();
  values.CategoryOption = "x";
  values.AffOption = "y";
  FakePage page({List("cat_aff", {"x1", "y1", "xy", "z"}, true)});
  const FillReport report = FillFormFields(page, values);
  EXPECT_THAT(page.log, ElementsAre("0:0#0", "0:0#2", "0:0#1", "0:0#2"));
  EXPECT_EQ(report.options_selected, 4u);
}

// Field rules do not apply to lists, so the names "url" and "title" select nothing.
TEST(FillFormFields, ListsWithoutCatOrAffAreLeftAlone) {
  FakePage page(
      {List("url", {"a", "b"}), List("", {"a"}), List("title", {"a"}), List("scat", {"a"}, true)});
  FillFormFields(page, TaggedValues());
  EXPECT_THAT(page.log, ElementsAre("0:3#0"));  // "SCAT" holds CAT
}

// Both failures are set as traps: the tag alone must rule these elements out before their name is
// read or a value is written. They still count as visited.
TEST(FillFormFields, OtherElementsAreNeitherReadNorWritten) {
  FakePage page({Other("DIV"), Other("OPTION"), Field("title")});
  page.documents[0][0].fails = "Name";  // the walk never asks
  page.documents[0][1].fails = "WriteValue";
  const FillReport report = FillFormFields(page, TaggedValues());
  EXPECT_FALSE(report.ended_early);
  EXPECT_THAT(page.log, ElementsAre("0:2=T"));
  EXPECT_EQ(report.elements_visited, 3u);
}

TEST(FillFormFields, ThePasswordGoesOnlyToTheDirectorysSite) {
  // The fields: one that asks for a password, one that two rules match with
  // the password rule last, one that a rule matches after it, and one without
  // it. Where the password may not go, the first two keep the page's value.
  struct Case {
    // The origin of the document being filled.
    const char* origin;
    // The full address of the directory, from which the permitted site is taken.
    const char* password_site;
    bool given;
  } cases[] = {
      {"https://www.directory.example", "https://www.directory.example/add.php", true},
      {"https://submit.directory.example", "https://www.directory.example/add.php", true},
      {"http://www.directory.example:8080", "https://www.directory.example/add.php", true},
      {"http://127.0.0.1:8080", "http://127.0.0.1:9000/add", true},
      {"https://login.other.example", "https://www.directory.example/add.php", false},
      {"https://directory.example.other.example", "https://www.directory.example/", false},
      {"https://example", "https://www.directory.example/", false},
      {"http://localhost:8080", "http://127.0.0.1:8080/add", false},
      {"null", "https://www.directory.example/", false},
      {"", "https://www.directory.example/", false},
      {"https://www.directory.example", "", false},
  };
  for (const Case& c : cases) {
    FakePage page({Field("password"), Field("email_pass"), Field("pass_name"), Field("email")});
    // Origins are listed by document index; this page has one document.
    page.origins = {c.origin};
    FillValues values = TaggedValues();
    values.PasswordSite = c.password_site;
    const FillReport report = FillFormFields(page, values);
    std::vector<std::string> got;
    for (const FakeElement& e : page.documents[0]) got.push_back(e.value);
    // The report counts the fields left out for the site.
    EXPECT_EQ(report.passwords_withheld, c.given ? 0u : 3u) << c.origin << " " << c.password_site;
    if (c.given) {
      EXPECT_THAT(got, ElementsAre("P", "P", "N", "E")) << c.origin << " " << c.password_site;
    } else {
      // A withheld password leaves the whole field alone, not just that one write: "email_pass"
      // does not get E and "pass_name" does not get N, though other rules match them. That is why
      // three fields are counted.
      EXPECT_THAT(got, ElementsAre("old", "old", "old", "E")) << c.origin << " " << c.password_site;
    }
  }
}

// The check is made for each document, not once per page: a frame of another site between two
// permitted ones is skipped and the walk goes on.
TEST(FillFormFields, EachDocumentIsAskedForItsOwnSite) {
  FakePage page;
  page.documents = {{Field("password")}, {Field("password")}, {Field("password")}};
  page.origins = {"https://www.directory.example", "https://ads.other.example",
                  "https://forms.directory.example"};
  FillFormFields(page, TaggedValues());
  EXPECT_THAT(page.log, ElementsAre("0:0=P", "2:0=P"));
  EXPECT_EQ(page.documents[1][0].value, "old");
}

// The empty document in the middle is still counted and keeps its index, so the email is logged
// under document 2. Elements add up to 2 + 0 + 2 = 4.
TEST(FillFormFields, WalksEveryDocumentInOrder) {
  FakePage page;
  page.documents = {{Other(), Field("title")}, {}, {Field("email"), List("cat", {"a"})}};
  const FillReport report = FillFormFields(page, TaggedValues());
  EXPECT_THAT(page.log, ElementsAre("0:1=T", "2:0=E", "2:1#0"));
  EXPECT_EQ(report, testing::Report(3, 4, 2, 1));
}

TEST(FillFormFields, PageWithoutElementsOrDocumentsIsLeftAlone) {
  FakePage none;
  EXPECT_EQ(FillFormFields(none, TaggedValues()), FillReport{});
  // The inner braces make one document without elements, unlike the page above, which has no
  // document at all.
  FakePage empty{std::vector<FakeElement>{}};
  EXPECT_EQ(FillFormFields(empty, TaggedValues()), testing::Report(1, 0, 0, 0));
}

// Each case breaks one operation of one element. Everything logged before it stays, and nothing
// after it is touched, neither the url field nor the second document.
TEST(FillFormFields, FailingOperationEndsTheWalkAndKeepsWhatWasWritten) {
  struct Case {
    const char* fails;
    // Index in document 0 of the element that fails.
    std::size_t element;
    // First option index at which the operation fails; earlier options work normally.
    std::size_t from_option;
    std::vector<const char*> log;
  } cases[] = {
      {"TagName", 1, 0, {"0:0=T"}},
      {"Name", 1, 0, {"0:0=T"}},
      {"WriteValue", 1, 0, {"0:0=T"}},  // e.g. a file input refusing a text
      {"OptionCount", 2, 0, {"0:0=T", "0:1=E"}},
      {"OptionText", 2, 0, {"0:0=T", "0:1=E"}},
      {"OptionText", 2, 1, {"0:0=T", "0:1=E", "0:2#0"}},
      {"SelectOption", 2, 1, {"0:0=T", "0:1=E", "0:2#0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fails) + " from option " + std::to_string(c.from_option));
    // The list allows several choices so that a selection can happen before the failure: option 0
    // is selected before the text of option 1 is read. A single-choice list would select nothing
    // until its last match is known.
    FakePage page({Field("title"), Field("email"), List("cat", {"a", "b"}, true), Field("url")});
    page.documents.push_back({Field("title")});
    page.documents[0][c.element].fails = c.fails;
    page.documents[0][c.element].fails_from_option = c.from_option;
    const FillReport report = FillFormFields(page, TaggedValues());
    EXPECT_THAT(page.log, ::testing::ElementsAreArray(c.log));
    EXPECT_EQ(page.documents[0][3].value, "old");
    EXPECT_EQ(page.documents[1][0].value, "old");
    EXPECT_TRUE(report.ended_early);
    EXPECT_EQ(report.documents, 1u);
    // The failing element counts as visited.
    EXPECT_EQ(report.elements_visited, c.element + 1);
    // Each log entry is one successful write or selection, so the report must not count the
    // operation that was refused.
    EXPECT_EQ(report.values_written + report.options_selected, c.log.size());
    EXPECT_EQ(report.failure,
              "element " + std::to_string(c.element) + " of document 0: " + c.fails + " refused");
  }
}

// If the documents cannot be reached, no document is counted and the failure text stands alone. If
// a document cannot give its elements, it is counted as reached and named, but there is no element
// to name.
TEST(FillFormFields, FailureBeforeAnyElement) {
  FakePage no_document({Field("title")});
  no_document.no_document = true;
  FillReport report = FillFormFields(no_document, TaggedValues());
  EXPECT_EQ(report, testing::Report(0, 0, 0, 0, "no document"));

  FakePage second;
  second.documents = {{Field("title")}, {Field("title")}};
  second.document_without_elements = 1;
  report = FillFormFields(second, TaggedValues());
  EXPECT_THAT(second.log, ElementsAre("0:0=T"));
  EXPECT_EQ(report.documents, 2u);
  EXPECT_EQ(report.failure, "document 1: no elements");
}

TEST(FillFormFields, LargePageIsFilledToItsEnd) {
  // Past every 16-bit bound: elements and options alike.
  constexpr std::size_t kElements = 40000;
  std::vector<FakeElement> elements(kElements, Other());
  // The titles at 32767 and 32768 lie on both sides of the signed 16-bit limit, where a narrow
  // index would wrap. Index 39998 is the last one before the list.
  for (std::size_t i : {0, 20000, 32767, 32768, 39998}) elements[i] = Field("title");
  std::vector<std::string> texts(kElements);
  texts[40] = "first";
  texts[32768] = "past 16 bits";
  texts.back() = "last";
  // The list takes the last place, 39999, and has as many options as the page has elements. Of its
  // three options with text, the last is also at 39999, so both indexes must survive at full size.
  elements.back() = List("category", texts);
  FakePage page(std::move(elements));
  const FillReport report = FillFormFields(page, TaggedValues());
  EXPECT_EQ(report, testing::Report(1, kElements, 5, 1));  // one selection: the list's last
  EXPECT_EQ(page.documents[0][39998].value, "T");
  EXPECT_THAT(page.Selected(0, kElements - 1), ElementsAre(kElements - 1));
}

}  // namespace
}  // namespace quillorn
