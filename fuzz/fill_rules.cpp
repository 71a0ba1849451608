// Fuzz target: the form filler's rules over a page built from the input.
//
// The input is read as a page: documents of elements with tag names from a
// small set (case varied), names made of a rule word and input bytes, input
// types from a small set and a read-only flag, lists
// with option texts from the input, the keywords the lists are searched for,
// and failures: a document that cannot be had, a document whose elements
// cannot be counted, and on any element one page operation that throws.
// The page checks every call the filler makes:
//  - elements are reached in document order, each once, and only the element
//    reached is read or written;
//  - a value goes only into a field that takes text (kinds of input from a
//    small set, some read-only) and is one of the values to write; an option
//    is selected only in a list, within its options, and its text holds the
//    keyword of a list rule that the list's name holds; a single-choice list
//    (its kind taken from the input) has at most one selection per rule;
//  - the password, and any value at all in a field whose name asks for one,
//    goes only into a document on the password's site (each document's
//    origin is taken from the input: the directory's site, another one, or
//    none);
//  - after an operation failed, no operation at all is made.
// The report must then count what the page recorded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "automation/fill_rules.h"
#include "automation/fill_text.h"
#include "automation/fill_values.h"
#include "automation/form_filler.h"
#include "automation/page_model.h"

namespace {

using quillorn::PageModelError;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fill_rules: %s\n", what);
    std::abort();
  }
}

// Reads the input front to back; past its end every byte is 0.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Text(size_t longest) {
    std::string text;
    for (size_t n = Next() % (longest + 1); n > 0 && at_ < size_; --n) {
      text += static_cast<char>(Next());
    }
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

enum class Operation {
  kNone,
  kTagName,
  kName,
  kTraits,
  kWriteValue,
  kOptionCount,
  kOptionText,
  kSelect,
  kMultipleChoice
};

struct Element {
  std::string tag;
  std::string name;
  quillorn::FieldTraits traits;
  std::vector<std::string> options;
  bool multiple = false;
  Operation fails = Operation::kNone;
  size_t fails_from_option = 0;
};

constexpr const char* kTags[] = {"INPUT",  "input", "TEXTAREA", "Password", "SELECT",
                                 "select", "DIV",   "FORM",     "",         "INPUTS"};
constexpr const char* kWords[] = {"",          "title",   "url",      "description", "keywords",
                                  "name",      "email",   "password", "recip",       "back",
                                  "site_name", "cat",     "aff",      "category",    "link_name",
                                  "code_text", "content", "rlink",    "captcha"};
constexpr const char* kTypes[] = {"text",    "hidden",   "password", "",       "TEXT",
                                  "unknown", "checkbox", "radio",    "submit", "image",
                                  "file",    "number",   "date",     "color"};

class CheckingPage : public quillorn::PageModel {
 public:
  std::vector<std::vector<Element>> documents;
  bool no_document = false;
  size_t document_without_elements = SIZE_MAX;
  std::string category;  // upper-cased, as the rules compare them
  std::string aff;
  std::vector<std::string> values;  // every value a field may be given
  std::string password;
  std::vector<std::string> origins;    // document d's origin
  std::vector<bool> password_allowed;  // whether document d is on the password's site

  bool failed = false;
  size_t documents_begun = 0;
  size_t elements_reached = 0;
  size_t values_written = 0;
  size_t options_selected = 0;

  size_t DocumentCount() override {
    Before();
    if (no_document) Fail("no document");
    return documents.size();
  }

  size_t ElementCount(size_t d) override {
    Before();
    Check(d < documents.size(), "a document beyond the page was walked");
    Check(documents_begun == 0 || d > document_, "documents were walked out of order");
    ++documents_begun;
    document_ = d;
    reached_ = false;
    if (d == document_without_elements) Fail("no elements");
    return documents[d].size();
  }

  std::string Origin(size_t d) override {
    Before();
    Check(d < documents.size(), "the origin of a document beyond the page was asked");
    return origins[d];
  }

  std::string TagName(size_t d, size_t e) override {
    Before();
    Check(d == document_, "an element of another document was reached");
    Check(e < documents[d].size(), "an element beyond the document was reached");
    Check(!reached_ || e > element_, "elements were reached out of order");
    ++elements_reached;
    reached_ = true;
    element_ = e;
    return At(d, e, Operation::kTagName).tag;
  }

  std::string Name(size_t d, size_t e) override { return At(d, e, Operation::kName).name; }

  quillorn::FieldTraits Traits(size_t d, size_t e) override {
    return At(d, e, Operation::kTraits).traits;
  }

  void WriteValue(size_t d, size_t e, const std::string& value) override {
    const Element& element = At(d, e, Operation::kWriteValue);
    Check(quillorn::KindOfTag(quillorn::UpperCase(element.tag)) == quillorn::ElementKind::kField,
          "a value was written into an element that is not a field");
    Check(quillorn::FieldTakesText(element.traits, quillorn::UpperCase(element.name)),
          "a value was written into a field that takes no text");
    bool known = false;
    for (const std::string& v : values) known = known || v == value;
    Check(known, "a value was written that is none of the values");
    if (!password_allowed[d]) {
      Check(value != password, "the password was written on another site");
      Check(!quillorn::FieldAsksForPassword(quillorn::UpperCase(element.name)),
            "a field that asks for a password was written on another site");
    }
    ++values_written;
  }

  bool MultipleChoice(size_t d, size_t e) override {
    return At(d, e, Operation::kMultipleChoice).multiple;
  }

  size_t OptionCount(size_t d, size_t e) override {
    return At(d, e, Operation::kOptionCount).options.size();
  }

  std::string OptionText(size_t d, size_t e, size_t option) override {
    const Element& list = At(d, e, Operation::kOptionText, option);
    Check(option < list.options.size(), "an option beyond the list was read");
    return list.options[option];
  }

  void SelectOption(size_t d, size_t e, size_t option) override {
    const Element& list = At(d, e, Operation::kSelect, option);
    Check(quillorn::KindOfTag(quillorn::UpperCase(list.tag)) == quillorn::ElementKind::kList,
          "an option was selected in an element that is not a list");
    Check(option < list.options.size(), "an option beyond the list was selected");
    const std::string name = quillorn::UpperCase(list.name);
    const std::string text = quillorn::UpperCase(list.options[option]);
    Check((quillorn::CategoryListRuleHolds(name) && quillorn::Contains(text, category)) ||
              (quillorn::AffListRuleHolds(name) && quillorn::Contains(text, aff)),
          "an option was selected that no list rule asks for");
    ++options_selected;
    if (!list.multiple) {
      const size_t made = ++single_choice_selections_[{d, e}];
      const size_t rules = (quillorn::CategoryListRuleHolds(name) ? 1 : 0) +
                           (quillorn::AffListRuleHolds(name) ? 1 : 0);
      Check(made <= rules, "a single-choice list had more than one selection for a rule");
    }
  }

 private:
  void Before() const { Check(!failed, "the page was used after an operation failed"); }

  [[noreturn]] void Fail(const char* why) {
    failed = true;
    throw PageModelError(why);
  }

  const Element& At(size_t d, size_t e, Operation operation, size_t option = 0) {
    Before();
    Check(reached_ && d == document_ && e == element_,
          "an element other than the one reached was used");
    const Element& element = documents[d][e];
    if (element.fails == operation && option >= element.fails_from_option) Fail("refused");
    return element;
  }

  std::map<std::pair<size_t, size_t>, size_t> single_choice_selections_;
  size_t document_ = 0;
  bool reached_ = false;
  size_t element_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  quillorn::FillValues values;
  values.ActiveProfile = {"vT", "vU", "vD", "vK", "vN", "vE", "vR"};
  values.Password = "vP";
  values.PasswordSite = "https://add.directory.example/submit";
  values.CategoryOption = in.Text(6);
  values.AffOption = in.Text(6);

  CheckingPage page;
  for (int k = 0; k < quillorn::SiteProfile::kFieldCount; ++k) {
    page.values.push_back(values.ActiveProfile.Field(k));
  }
  page.values.push_back(values.Password);
  page.password = values.Password;
  page.category = quillorn::UpperCase(values.CategoryOption);
  page.aff = quillorn::UpperCase(values.AffOption);

  const uint8_t flags = in.Next();
  page.no_document = (flags & 0x0f) == 1;
  if ((flags >> 4) < 4) page.document_without_elements = flags >> 4;
  page.documents.resize(in.Next() % 4);
  size_t total = 0;
  constexpr const char* kOrigins[] = {"https://www.directory.example", "https://other.example",
                                      "null", ""};
  for (auto& document : page.documents) {
    const uint8_t origin = in.Next() % std::size(kOrigins);
    page.origins.push_back(kOrigins[origin]);
    page.password_allowed.push_back(origin == 0);
    document.resize(in.Next() % 16);
    total += document.size();
    for (Element& element : document) {
      const uint8_t kind = in.Next();
      element.tag = kTags[kind % std::size(kTags)];
      const uint8_t fails = in.Next();
      element.fails = fails % 16 < 9 ? static_cast<Operation>(fails % 16) : Operation::kNone;
      element.fails_from_option = fails >> 4;
      element.name = kWords[in.Next() % std::size(kWords)];
      element.name += in.Text(12);
      const uint8_t traits = in.Next();
      element.traits = {kTypes[(traits & 0x7f) % std::size(kTypes)], (traits & 0x80) != 0};
      if (quillorn::KindOfTag(quillorn::UpperCase(element.tag)) == quillorn::ElementKind::kList) {
        element.multiple = (in.Next() & 1) != 0;
        element.options.resize(in.Next() % 8);
        for (std::string& text : element.options) text = in.Text(8);
      }
    }
  }

  const quillorn::FillReport report = quillorn::FillFormFields(page, values);
  Check(report.ended_early == page.failed, "the report and the page disagree on a failure");
  Check(report.failure.empty() != page.failed, "a failure without its reason, or the reverse");
  Check(report.documents == page.documents_begun, "documents miscounted");
  Check(report.elements_visited == page.elements_reached, "elements miscounted");
  Check(report.values_written == page.values_written, "values written miscounted");
  Check(report.options_selected == page.options_selected, "options selected miscounted");
  if (!page.failed) {
    Check(report.documents == page.documents.size() && report.elements_visited == total,
          "a walk that did not fail left elements out");
  }
  return 0;
}
