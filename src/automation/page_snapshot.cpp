/*
 * Turns the gathered JSON into documents held in memory, answers the walk's questions from them
 * and queues its writes in order. All parsing and checking happens in the constructor, through
 * Read; afterwards the documents don't change, so the accessors rely on their shape and hand out
 * references into them. The element accessors go through Find, directly or by way of Gathered and
 * Options, which is also where a failure of the gather script surfaces, at the element where it
 * struck.
 */
#include "automation/page_snapshot.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/display_text.h"

namespace quillorn {
namespace {

using nlohmann::json;

// A DOM collection's length is a 32-bit unsigned number.
constexpr std::uint64_t kMaxCount = UINT32_MAX;

// An empty array passes too: a list may have no options.
bool IsStringArray(const json& value) {
  return value.is_array() &&
         std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_string(); });
}

}  // namespace

PageSnapshot::PageSnapshot(std::string_view gathered_json) {
  std::string why = Read(gathered_json);
  if (!why.empty()) {
    // Read fills these members as it goes, so a text refused at its third document has already
    // left earlier ones behind. Dropping them leaves only the reason.
    documents_.clear();
    error_.reset();
    unreadable_ = "unreadable page snapshot: " + DisplayText(why);
  }
}

// Returns an empty string on success, else the reason. Only the parse sits inside the try, so each
// value's type has to be checked before it is taken: a JSON type error further down would escape
// the constructor.
std::string PageSnapshot::Read(std::string_view gathered_json) {
  json root;
  try {
    root = json::parse(gathered_json.begin(), gathered_json.end());
  } catch (const json::exception& e) {
    return e.what();
  }
  if (!root.is_object()) return "not an object";
  const auto docs = root.find("documents");
  if (docs == root.end() || !docs->is_array()) return "no document list";
  const auto error = root.find("error");
  if (error != root.end()) {
    if (!error->is_string()) return "an error that is not text";
    error_ = error->get<std::string>();
  }
  std::size_t visited = 0;
  for (json& doc : *docs) {
    if (!doc.is_object()) return "a document that is not an object";
    const auto count = doc.find("count");
    const auto elements = doc.find("elements");
    // The parser keeps -1 as a signed number and 2.0 as a floating one, so both are refused here.
    if (count == doc.end() || !count->is_number_unsigned() ||
        count->get<std::uint64_t>() > kMaxCount) {
      return "a document without a valid count";
    }
    if (elements == doc.end() || !elements->is_array()) return "a document without elements";
    const auto origin = doc.find("origin");
    if (origin != doc.end() && !origin->is_string()) return "an origin that is not text";
    Document& d = documents_.emplace_back();
    d.count = count->get<std::size_t>();
    if (origin != doc.end()) d.origin = origin->get<std::string>();
    // Counts of 3 and 5 give 0 and 3, so a write to element 1 of the second document records 3 + 1
    // + 1 = 5 visited elements.
    d.visited_before = visited;
    visited += d.count;
    for (json& item : *elements) {
      // Five items can mean two shapes, and the fourth item decides: an array makes it a list with
      // its options, anything else must be an input type followed by the read-only flag. Four
      // items are valid only with an array.
      const bool with_options = item.is_array() && item.size() >= 4 && item[3].is_array();
      const bool with_traits = item.is_array() && item.size() == 5 && !with_options;
      if (!item.is_array() || item.size() < 3 || item.size() > 5 || !item[0].is_number_unsigned() ||
          !item[1].is_string() || !item[2].is_string() ||
          (item.size() >= 4 && !with_options && !with_traits) ||
          (with_options &&
           (!IsStringArray(item[3]) || (item.size() == 5 && !item[4].is_boolean()))) ||
          (with_traits && (!item[3].is_string() || !item[4].is_boolean()))) {
        return "a malformed element";
      }
      const std::uint64_t index = item[0].get<std::uint64_t>();
      // Place `count` itself stays free for the element whose reading failed, so no gathered
      // element can hide the error.
      if (index >= d.count) return "an element beyond its document's count";
      // Find searches by halves and needs strictly increasing places; this refuses duplicates as
      // well.
      if (!d.elements.empty() && index <= d.elements.back().index) {
        return "elements out of document order";
      }
      Element& e = d.elements.emplace_back();
      e.index = static_cast<std::size_t>(index);
      // Moved, not copied: a list may bring thousands of option texts.
      e.tag = std::move(item[1].get_ref<std::string&>());
      e.name = std::move(item[2].get_ref<std::string&>());
      if (with_traits) {
        e.traits.input_type = std::move(item[3].get_ref<std::string&>());
        e.traits.read_only = item[4].get<bool>();
      }
      if (with_options) {
        e.multiple = item.size() == 5 && item[4].get<bool>();
        // Set even when no texts follow, so that a list without options reports 0 while one whose
        // options were not sent throws.
        e.options.emplace();
        e.options->reserve(item[3].size());
        for (json& text : item[3]) e.options->push_back(std::move(text.get_ref<std::string&>()));
      }
    }
  }
  // The error belongs to the last document; without one the walk would see zero documents and end
  // as if nothing had failed.
  if (error_ && documents_.empty()) return "an error before the first document";
  return {};
}

// The middle test also keeps the subscript after it in range.
bool PageSnapshot::IsFailingElement(std::size_t document, std::size_t element) const {
  return error_ && document + 1 == documents_.size() && element == documents_[document].count;
}

std::size_t PageSnapshot::DocumentCount() {
  // The walk has to start here: on an unreadable text the other accessors find no document and
  // throw std::out_of_range, without the reason.
  if (!unreadable_.empty()) throw PageModelError(unreadable_);
  return documents_.size();
}

std::size_t PageSnapshot::ElementCount(std::size_t document) {
  const std::size_t count = documents_.at(document).count;
  // The element whose reading failed counts too: the walk reaches it and ends.
  return IsFailingElement(document, count) ? count + 1 : count;
}

std::string PageSnapshot::Origin(std::size_t document) { return documents_.at(document).origin; }

// With elements gathered at 0, 4 and 9, asking for 5 lands on 9, whose index differs, and gives
// nullptr.
const PageSnapshot::Element* PageSnapshot::Find(std::size_t document, std::size_t element) {
  if (IsFailingElement(document, element)) throw PageModelError(*error_);
  const std::vector<Element>& elements = documents_.at(document).elements;
  const auto it = std::lower_bound(elements.begin(), elements.end(), element,
                                   [](const Element& e, std::size_t i) { return e.index < i; });
  return it != elements.end() && it->index == element ? &*it : nullptr;
}

const PageSnapshot::Element& PageSnapshot::Gathered(std::size_t document, std::size_t element) {
  const Element* e = Find(document, element);
  if (e == nullptr)
    throw PageModelError("element " + std::to_string(element) + " was not gathered");
  return *e;
}

// Uses Find rather than Gathered, so a place that was left out answers with an empty tag where
// Name and Traits would throw.
std::string PageSnapshot::TagName(std::size_t document, std::size_t element) {
  // Elements the gather script left out carry no tag that any rule acts on.
  const Element* e = Find(document, element);
  return e != nullptr ? e->tag : std::string();
}

std::string PageSnapshot::Name(std::size_t document, std::size_t element) {
  return Gathered(document, element).name;
}

FieldTraits PageSnapshot::Traits(std::size_t document, std::size_t element) {
  return Gathered(document, element).traits;
}

void PageSnapshot::WriteValue(std::size_t document, std::size_t element, const std::string& value) {
  // Called for its checks alone: it throws before anything is recorded, and proves the document
  // number that the next statement uses unchecked.
  Gathered(document, element);
  writes_.push_back(
      {document, element, std::nullopt, value, documents_[document].visited_before + element + 1});
}

const std::vector<std::string>& PageSnapshot::Options(std::size_t document, std::size_t element) {
  const Element& e = Gathered(document, element);
  if (!e.options) {
    throw PageModelError("the options of element " + std::to_string(element) +
                         " were not gathered");
  }
  return *e.options;
}

bool PageSnapshot::MultipleChoice(std::size_t document, std::size_t element) {
  return Gathered(document, element).multiple;
}

std::size_t PageSnapshot::OptionCount(std::size_t document, std::size_t element) {
  return Options(document, element).size();
}

std::string PageSnapshot::OptionText(std::size_t document, std::size_t element,
                                     std::size_t option) {
  const std::vector<std::string>& options = Options(document, element);
  if (option >= options.size()) throw PageModelError("no option " + std::to_string(option));
  return options[option];
}

void PageSnapshot::SelectOption(std::size_t document, std::size_t element, std::size_t option) {
  // A bad option throws before the write is queued. The snapshot itself does not change, so later
  // reads still give what was gathered.
  if (option >= Options(document, element).size()) {
    throw PageModelError("no option " + std::to_string(option));
  }
  writes_.push_back(
      {document, element, option, {}, documents_[document].visited_before + element + 1});
}

}  // namespace quillorn
