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
