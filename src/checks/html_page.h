// A page's HTML read by libxml2's HTML parser (tag soup is mended as a browser
// would) and offered to the form filler as a page model of one document, so
// that a check asks the filler's own rules whether the page has a form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "automation/page_model.h"

// libxml2's node type, kept out of this header.
struct _xmlDoc;
struct _xmlNode;

namespace quillorn {

class HtmlPage final : public PageModel {
 public:
  // Parses `html` as the page at `address` (its origin for the password rule).
  HtmlPage(std::string_view html, std::string address);
  ~HtmlPage() override;
  HtmlPage(const HtmlPage&) = delete;
  HtmlPage& operator=(const HtmlPage&) = delete;

  std::size_t DocumentCount() override { return 1; }
  std::size_t ElementCount(std::size_t document) override;
  std::string Origin(std::size_t document) override;
  std::string TagName(std::size_t document, std::size_t element) override;
  std::string Name(std::size_t document, std::size_t element) override;
  FieldTraits Traits(std::size_t document, std::size_t element) override;
  // Writes and selections are counted, never made: the tree is only read.
  void WriteValue(std::size_t document, std::size_t element, const std::string& value) override;
  bool MultipleChoice(std::size_t document, std::size_t element) override;
  std::size_t OptionCount(std::size_t document, std::size_t element) override;
  std::string OptionText(std::size_t document, std::size_t element, std::size_t option) override;
  void SelectOption(std::size_t document, std::size_t element, std::size_t option) override;

 private:
  _xmlNode* At(std::size_t document, std::size_t element) const;
  const std::vector<_xmlNode*>& OptionsOf(std::size_t document, std::size_t element);

  _xmlDoc* doc_ = nullptr;
  std::string address_;
  std::vector<_xmlNode*> controls_;  // fields and lists, in document order
  std::size_t options_of_ = static_cast<std::size_t>(-1);
  std::vector<_xmlNode*> options_;
};

// Whether the form filler would write at least one control of the page `html`
// at `address`: a field a field rule writes, or a list a list rule selects in
// (the password rule counts, the page being on its own site). No profile
// value is used.
bool PageHasFillableControl(std::string_view html, std::string_view address);

}  // namespace quillorn
