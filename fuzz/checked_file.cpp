// Fuzz target: "checked.txt" read into the log of checks, and written back.
//
// Any bytes, written as the file and loaded, give a log in which every line
// that holds a record is found under its address with a date no earlier than
// its own, and every record read formats back to its own line. The log
// written and read again is the same log, and merging it into the file that
// holds it changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text_file.h"
#include "checks/checked_file.h"
#include "temp_folder.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "checked_file: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto path = quillorn::fuzz::WriteTempFile("checked.txt", input);
  quillorn::CheckedLog log;
  log.Load(path);

  std::size_t records = 0;
  for (const std::string& line : quillorn::SplitLines(input)) {
    const auto record = quillorn::ParseCheckedLine(line);
    if (!record) continue;
    ++records;
    const quillorn::CheckedRecord* latest = log.Latest(record->address);
    Check(latest != nullptr && latest->date >= record->date, "a record was not read");
    const auto formatted = quillorn::FormatCheckedLine(*record);
    Check(formatted.has_value() && *formatted == line + "\r\n",
          "a record does not format back to its line");
  }
  Check(log.size() <= records, "the log holds more than the file's records");

  std::string error;
  Check(quillorn::WriteCheckedFile(path, log, error), "the log could not be written");
  quillorn::CheckedLog again;
  again.Load(path);
  Check(again.Text() == log.Text(), "the log written reads back otherwise");
  Check(quillorn::MergeIntoCheckedFile(path, log, error), "the log could not be merged");
  quillorn::CheckedLog merged;
  merged.Load(path);
  Check(merged.Text() == log.Text(), "merging the log into its own file changed it");
  return 0;
}
