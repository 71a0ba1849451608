#include "automation/fill_report.h"

namespace quillorn {

std::string FillReport::Summary() const {
  std::string line = "wrote " + std::to_string(values_written) + " values and selected " +
                     std::to_string(options_selected) + " options; visited " +
                     std::to_string(elements_visited) + " elements in " +
                     std::to_string(documents) + " documents";
  if (ended_early) line += "; ended early: " + failure;
  return line;
}

}  // namespace quillorn
