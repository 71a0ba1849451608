// The page as the form filler sees it: documents walked in order, each with
// its elements in document order. Elements and options are addressed by
// index, counted from 0, with no limit besides the page's own size.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace quillorn {

// Any page operation may fail (no document, a member the element lacks, a
// value the page refuses); it then throws this, and the walk ends there.
class PageModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the rules need to know of a field besides its name: what kind of
// control it is.
struct FieldTraits {
  // The input's type as the page normalises it ("text", "checkbox", "date",
  // ...; an unknown type reads "text"); "" for a text area or a PASSWORD
  // element.
  std::string input_type;
  // Whether it carries the readonly attribute.
  bool read_only = false;
};

class PageModel {
 public:
  virtual ~PageModel() = default;

  // The documents to walk: the top-level document first, then the frame
  // documents the page model lets the filler into.
  virtual std::size_t DocumentCount() = 0;
  virtual std::size_t ElementCount(std::size_t document) = 0;
  // The document's origin as the engine has it ("https://host[:port]"), or
  // "null" or "" when it has none that names a host.
  virtual std::string Origin(std::size_t document) = 0;

  virtual std::string TagName(std::size_t document, std::size_t element) = 0;
  // The element's name attribute; "" when it has none.
  virtual std::string Name(std::size_t document, std::size_t element) = 0;
  // A field's kind (see FieldTraits).
  virtual FieldTraits Traits(std::size_t document, std::size_t element) = 0;
  // Sets a field's current value.
  virtual void WriteValue(std::size_t document, std::size_t element, const std::string& value) = 0;

  // Whether a list lets the user choose several options.
  virtual bool MultipleChoice(std::size_t document, std::size_t element) = 0;
  // A list's options: its options collection, so an option group is not one.
  virtual std::size_t OptionCount(std::size_t document, std::size_t element) = 0;
  virtual std::string OptionText(std::size_t document, std::size_t element, std::size_t option) = 0;
  // Selects the option; a single-choice list drops its previous choice.
  virtual void SelectOption(std::size_t document, std::size_t element, std::size_t option) = 0;
};

}  // namespace quillorn
