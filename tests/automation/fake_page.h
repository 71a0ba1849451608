// A page for the form filler's tests: documents of elements kept in memory,
// with any page operation on an element made to fail on request.
#pragma once

#include <string>
#include <vector>

#include "automation/fill_report.h"
#include "automation/page_model.h"

namespace quillorn::testing {

struct FakeOption {
  std::string text;
  bool selected = false;
};

struct FakeElement {
  std::string tag;
  std::string name;
  FieldTraits traits;  // an input of type "text" unless a test says otherwise
  std::string value;
  std::vector<FakeOption> options;
  bool multiple = false;
  // The page operation ("TagName", "Name", "Traits", "WriteValue", "MultipleChoice",
  // "OptionCount", "OptionText", "SelectOption") that fails on this element; the option
  // operations fail from option `fails_from_option` on.
  std::string fails;
  std::size_t fails_from_option = 0;
};

inline FakeElement Field(std::string name, std::string tag = "INPUT", std::string type = "text",
                         bool read_only = false) {
  FakeElement field;
  field.tag = std::move(tag);
  field.name = std::move(name);
  field.traits = {std::move(type), read_only};
  field.value = "old";
  return field;
}

inline FakeElement List(std::string name, std::vector<std::string> texts, bool multiple = false) {
  FakeElement list;
  list.tag = "SELECT";
  list.name = std::move(name);
  list.multiple = multiple;
  for (std::string& text : texts) list.options.push_back({std::move(text)});
  return list;
}

inline FakeElement Other(std::string tag = "DIV") {
  FakeElement other;
  other.tag = std::move(tag);
  return other;
}

// A report; a failure text means the walk ended early.
inline FillReport Report(std::size_t documents, std::size_t visited, std::size_t values,
                         std::size_t options, std::string failure = "") {
  FillReport report;
  report.documents = documents;
  report.elements_visited = visited;
  report.values_written = values;
  report.options_selected = options;
  report.ended_early = !failure.empty();
  report.failure = std::move(failure);
  return report;
}

class FakePage : public PageModel {
 public:
  FakePage() = default;
  explicit FakePage(std::vector<FakeElement> elements) { documents.push_back(std::move(elements)); }

  std::size_t DocumentCount() override {
    if (no_document) throw PageModelError("no document");
    return documents.size();
  }
  std::size_t ElementCount(std::size_t d) override {
    if (d == document_without_elements) throw PageModelError("no elements");
    return documents.at(d).size();
  }
  // Every document is on the directory's site (kDirectoryOrigin) unless a
  // test gives it another origin.
  std::string Origin(std::size_t d) override {
    return d < origins.size() ? origins[d] : std::string(kDirectoryOrigin);
  }
  std::string TagName(std::size_t d, std::size_t e) override { return At(d, e, "TagName").tag; }
  std::string Name(std::size_t d, std::size_t e) override { return At(d, e, "Name").name; }
  FieldTraits Traits(std::size_t d, std::size_t e) override { return At(d, e, "Traits").traits; }
  void WriteValue(std::size_t d, std::size_t e, const std::string& value) override {
    At(d, e, "WriteValue").value = value;
    log.push_back(std::to_string(d) + ":" + std::to_string(e) + "=" + value);
  }
  bool MultipleChoice(std::size_t d, std::size_t e) override {
    return At(d, e, "MultipleChoice").multiple;
  }
  std::size_t OptionCount(std::size_t d, std::size_t e) override {
    return At(d, e, "OptionCount").options.size();
  }
  std::string OptionText(std::size_t d, std::size_t e, std::size_t option) override {
    return At(d, e, "OptionText", option).options.at(option).text;
  }
  void SelectOption(std::size_t d, std::size_t e, std::size_t option) override {
    FakeElement& list = At(d, e, "SelectOption", option);
    if (!list.multiple) {
      for (FakeOption& o : list.options) o.selected = false;
    }
    list.options.at(option).selected = true;
    log.push_back(std::to_string(d) + ":" + std::to_string(e) + "#" + std::to_string(option));
  }

  // The indexes of the selected options of a list.
  std::vector<std::size_t> Selected(std::size_t d, std::size_t e) const {
    std::vector<std::size_t> selected;
    const auto& options = documents.at(d).at(e).options;
    for (std::size_t j = 0; j < options.size(); ++j) {
      if (options[j].selected) selected.push_back(j);
    }
    return selected;
  }

  static constexpr const char* kDirectoryOrigin = "https://www.directory.example";

  std::vector<std::vector<FakeElement>> documents;
  // Document d's origin, where a test sets one.
  std::vector<std::string> origins;
  bool no_document = false;
  std::size_t document_without_elements = SIZE_MAX;
  // Every write in order: "D:E=value" or "D:E#option".
  std::vector<std::string> log;

 private:
  FakeElement& At(std::size_t d, std::size_t e, const char* operation, std::size_t option = 0) {
    FakeElement& element = documents.at(d).at(e);
    if (element.fails == operation && option >= element.fails_from_option) {
      throw PageModelError(std::string(operation) + " refused");
    }
    return element;
  }
};

}  // namespace quillorn::testing
