// A page read in one go by the gather script (page_scripts.h): the form filler
// walks the snapshot, which records the writes for the apply script instead
// of making them.
//
// The gathered JSON:
//   {"documents": [{"count": N, "origin": "...", "elements": [ELEMENT, ...]}, ...],
//    "error": "..."}                                   ("error" only if any)
// A document's count is the number of its elements that the walk considers:
// the fields, lists and frames, in document order (the engine's selector
// match finds them far faster than a walk over every element could). Its
// origin is the engine's ("null" when opaque); a document without one has
// none that names a host.
// "elements" lists, in that order, those whose tag the rules act on, by
// their place among the counted ones:
//   [index, "tagName", "name", "type", readOnly]    a field: its input type
//                                                   ("" when not an input)
//                                                   and whether it is read-only
//   [index, "tagName", "name"]                      a list, or a field of no
//                                                   type that is not read-only
//   [index, "tagName", "name", ["text", ...]]       a list with its options
//   [index, "tagName", "name", ["text", ...], multiple]   the same, and whether
//                                                   it is a multiple-choice list
// The gather script sends the option texts of the lists whose name can match
// a list rule, and no others. An "error" means that reading element `count`
// of the last document failed with that text; the walk ends there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/page_model.h"

namespace quillorn {

// One write the filler made to the snapshot, to be made to the page.
struct PageWrite {
  std::size_t document = 0;
  std::size_t element = 0;
  // Empty for a value write; else the index of the option to select.
  std::optional<std::size_t> option;
  std::string value;  // a value write's value, as the rules gave it
  // How many elements the walk had visited when it made this write.
  std::size_t elements_visited = 0;

  bool operator==(const PageWrite&) const = default;
};

class PageSnapshot final : public PageModel {
 public:
  // Never throws on bad input: a text that is not a well-formed snapshot
  // makes a page whose first operation fails, saying why.
  explicit PageSnapshot(std::string_view gathered_json);

  std::size_t DocumentCount() override;
  std::size_t ElementCount(std::size_t document) override;
  std::string Origin(std::size_t document) override;
  std::string TagName(std::size_t document, std::size_t element) override;
  std::string Name(std::size_t document, std::size_t element) override;
  FieldTraits Traits(std::size_t document, std::size_t element) override;
  void WriteValue(std::size_t document, std::size_t element, const std::string& value) override;
  bool MultipleChoice(std::size_t document, std::size_t element) override;
  std::size_t OptionCount(std::size_t document, std::size_t element) override;
  std::string OptionText(std::size_t document, std::size_t element, std::size_t option) override;
  void SelectOption(std::size_t document, std::size_t element, std::size_t option) override;

  // The writes made so far, in order.
  const std::vector<PageWrite>& Writes() const { return writes_; }
  std::vector<PageWrite> TakeWrites() { return std::move(writes_); }

 private:
  struct Element {
    std::size_t index = 0;
    std::string tag;
    std::string name;
    FieldTraits traits;
    std::optional<std::vector<std::string>> options;  // empty: not gathered
    bool multiple = false;
  };
  struct Document {
    std::size_t count = 0;
    std::string origin;
    std::size_t visited_before = 0;  // elements of the documents before it
    std::vector<Element> elements;   // by increasing index
  };

  std::string Read(std::string_view gathered_json);
  // The gathered element at `element`, or nullptr for one the rules ignore.
  const Element* Find(std::size_t document, std::size_t element);
  const Element& Gathered(std::size_t document, std::size_t element);
  const std::vector<std::string>& Options(std::size_t document, std::size_t element);
  bool IsFailingElement(std::size_t document, std::size_t element) const;

  std::vector<Document> documents_;
  std::string unreadable_;  // why the text is not a snapshot
  std::optional<std::string> error_;
  std::vector<PageWrite> writes_;
};

}  // namespace quillorn
