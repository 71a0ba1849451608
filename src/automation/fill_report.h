// What one fill of a page did: the extension's answer to the main window.
#pragma once

#include <cstddef>
#include <string>

namespace quillorn {

struct FillReport {
  // Documents whose walk began (the top-level one, then frame documents).
  std::size_t documents = 0;
  // Elements the walk reached, the one where it ended early included.
  std::size_t elements_visited = 0;
  // Value writes: a field that several rules match is written once per rule.
  std::size_t values_written = 0;
  std::size_t options_selected = 0;
  // Controls whose value or choice of options the fill changed: a control
  // several rules write, or whose options are selected one by one, counts
  // once; one left as it was (an empty value written into an empty box)
  // does not count.
  std::size_t boxes_changed = 0;
  // Fields asking for a password that were left as the page has them because
  // their document is not on the site the password is for.
  std::size_t passwords_withheld = 0;
  // Controls the page requires that are still empty once the fill is made,
  // in every document the fill walked (the engine's own test of a missing
  // value), those an earlier fill wrote included.
  std::size_t required_empty = 0;
  // Whether a page operation failed and ended the walk; what was written
  // before it stays.
  bool ended_early = false;
  // Where and why it ended, as valid UTF-8; empty when the walk ran through.
  std::string failure;

  bool operator==(const FillReport&) const = default;
};

// "element E of document D: ", how a failure names where it happened.
std::string ElementPlace(std::size_t document, std::size_t element);

}  // namespace quillorn
