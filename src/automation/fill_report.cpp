/*
 * Builds the prefix that tells where in a page a failure happened.
 */
#include "automation/fill_report.h"

namespace quillorn {

std::string ElementPlace(std::size_t document, std::size_t element) {
  return "element " + std::to_string(element) + " of document " + std::to_string(document) + ": ";
}

}  // namespace quillorn
