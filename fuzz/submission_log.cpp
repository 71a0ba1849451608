// Fuzz target: "submitted.txt" read into the log of submissions.
//
// Any bytes, written as the file and loaded, give a log in which every line
// that holds a record (three TAB-separated fields, the first a date) is
// found under its title and address with a date no earlier than its own, and
// nothing else is found. Every record read formats back to its own line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.h"
#include "records/submission_log.h"
#include "temp_folder.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "submission_log: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto path = quillorn::fuzz::WriteTempFile("submitted.txt", input);
  quillorn::SubmissionLog log;
  log.Load(path);

  for (const std::string& line : quillorn::SplitLines(input)) {
    const auto record = quillorn::ParseSubmissionLine(line);
    const size_t tab = line.find('\t');
    const size_t next = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    if (!record) {
      // A line that is no record adds nothing under the fields it has.
      if (next != std::string::npos && line.find('\t', next + 1) == std::string::npos) {
        const std::string title = line.substr(tab + 1, next - tab - 1);
        const std::string address = line.substr(next + 1);
        const auto found = log.LatestSubmission(title, address);
        Check(!found || quillorn::ParseSubmissionLine(*found + "\t" + title + "\t" + address),
              "a line that is no record was read as one");
      }
      continue;
    }
    const auto latest = log.LatestSubmission(record->title, record->address);
    Check(latest.has_value() && *latest >= record->date, "a record was not read");
    const auto formatted = quillorn::FormatSubmissionLine(*record);
    Check(formatted.has_value() && *formatted == line + "\r\n",
          "a record does not format back to its line");
  }
  return 0;
}
