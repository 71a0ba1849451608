/*
 * Parses a page once, lists its form controls in document order and serves them by index to the
 * form filler through the PageModel interface. PageHasFillableControl runs FillFormFields over
 * such a page and judges by the counts in its report. The page owns the libxml2 tree, and the node
 * pointers in controls_ and options_ lead into it, so they hold only until the destructor frees
 * it. Document 0 is the only one; other indexes throw PageModelError.
 */
#include "checks/html_page.h"

#include <libxml/tree.h>

#include "automation/fill_rules.h"
#include "automation/fill_text.h"
#include "automation/fill_values.h"
#include "automation/form_filler.h"
#include "checks/html_tree.h"

namespace quillorn {

namespace {

constexpr std::string_view kKnownInputTypes[] = {
    "text",   "search", "url",    "tel",    "email",  "password",      "date",  "month",
    "week",   "time",   "number", "range",  "color",  "checkbox",      "radio", "file",
    "submit", "image",  "reset",  "button", "hidden", "datetime-local"};

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

HtmlPage::HtmlPage(std::string_view html, std::string address) : address_(std::move(address)) {
  doc_ = ParseHtml(html);
  // Without a tree the page simply has no controls: ElementCount gives 0 and At throws for every
  // index.
  if (doc_ == nullptr) return;
  // libxml2 gives a document the same leading fields as a node, so the document itself can be the
  // root that bounds the walk.
  xmlNode* root = reinterpret_cast<xmlNode*>(doc_);
  for (xmlNode* node = root->children; node != nullptr; node = NextInOrder(node, root, true)) {
    if (node->type != XML_ELEMENT_NODE || node->name == nullptr) continue;
    const auto kind = KindOfTag(UpperCase(reinterpret_cast<const char*>(node->name)));
    if (kind != ElementKind::kOther) controls_.push_back(node);
  }
}

HtmlPage::~HtmlPage() {
  if (doc_ != nullptr) xmlFreeDoc(doc_);
}

xmlNode* HtmlPage::At(std::size_t document, std::size_t element) const {
  if (document != 0 || element >= controls_.size()) throw PageModelError("no such element");
  return controls_[element];
}

std::size_t HtmlPage::ElementCount(std::size_t document) {
  if (document != 0) throw PageModelError("no such document");
  return controls_.size();
}

std::string HtmlPage::Origin(std::size_t document) {
  if (document != 0) throw PageModelError("no such document");
  return address_;
}

std::string HtmlPage::TagName(std::size_t document, std::size_t element) {
  return UpperCase(reinterpret_cast<const char*>(At(document, element)->name));
}

std::string HtmlPage::Name(std::size_t document, std::size_t element) {
  return Attribute(At(document, element), "name");
}

FieldTraits HtmlPage::Traits(std::size_t document, std::size_t element) {
  xmlNode* node = At(document, element);
  FieldTraits traits;
  traits.read_only = xmlHasProp(node, reinterpret_cast<const xmlChar*>("readonly")) != nullptr;
  // Elements other than input return here with input_type as FieldTraits sets it; only read_only
  // is filled in for them.
  if (xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("input")) != 0) return traits;
  // Text stands unless the type is a known one: "EMail" is lowered and gives "email", while "foo"
  // or a missing type stays "text".
  traits.input_type = "text";
  const std::string type = LowerCase(Attribute(node, "type"));
  for (std::string_view known : kKnownInputTypes) {
    if (type == known) traits.input_type = type;
  }
  return traits;
}

void HtmlPage::WriteValue(std::size_t document, std::size_t element, const std::string&) {
  // Called only for its index check, so a wrong index throws here as it does in the reading
  // methods.
  At(document, element);
}

const std::vector<xmlNode*>& HtmlPage::OptionsOf(std::size_t document, std::size_t element) {
  xmlNode* list = At(document, element);
  // The options of the last list asked for are kept, so that reading them one by one does not walk
  // the list each time. The element index alone is the key, since At has already refused other
  // documents. The starting value, the largest size_t, matches no element because At throws first.
  // Asking for another list refills the vector behind the returned reference.
  if (options_of_ == element) return options_;
  options_of_ = element;
  options_.clear();
  if (list->children == nullptr) return options_;
  for (xmlNode* node = list->children; node != nullptr;) {
    const bool option = node->type == XML_ELEMENT_NODE &&
                        xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("option")) == 0;
    if (option) options_.push_back(node);
    // Nodes other than options are entered, so options inside an optgroup are found too; an
    // option's own children are passed over.
    node = NextInOrder(node, list, !option);
  }
  return options_;
}

bool HtmlPage::MultipleChoice(std::size_t document, std::size_t element) {
  return xmlHasProp(At(document, element), reinterpret_cast<const xmlChar*>("multiple")) != nullptr;
}

std::size_t HtmlPage::OptionCount(std::size_t document, std::size_t element) {
  return OptionsOf(document, element).size();
}

std::string HtmlPage::OptionText(std::size_t document, std::size_t element, std::size_t option) {
  const auto& options = OptionsOf(document, element);
  if (option >= options.size()) throw PageModelError("no such option");
  // libxml2 returns a newly allocated string, which has to be released with xmlFree once copied.
  xmlChar* text = xmlNodeGetContent(options[option]);
  std::string result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  return result;
}

void HtmlPage::SelectOption(std::size_t document, std::size_t element, std::size_t option) {
  if (option >= OptionsOf(document, element).size()) throw PageModelError("no such option");
}

bool PageHasFillableControl(std::string_view html, std::string_view address) {
  HtmlPage page(html, std::string(address));
  FillValues values;
  // The page's own address is given as the password site, so that a password field can count.
  values.PasswordSite = std::string(address);
  // The empty text is found in every option text that is not empty.
  const FillReport report = FillFormFields(page, values);
  return report.values_written + report.options_selected > 0;
}

}  // namespace quillorn
