// Fuzz target: "listings.txt" read, and a record changed in it.
//
// Any bytes, written as the file and loaded: every line that holds a record
// formats back to the same bytes and is found under its profile and
// directory. The same bytes, cut at 0x01 into a record's fields: a record that
// has a line reads back from it as itself (its pages and note on one line, its
// rel words as a link tells them). Writing it into the file keeps every other
// line, replaces its own, and writing it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.h"
#include "checks/listings_file.h"
#include "temp_folder.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "listings_file: %s\n", what);
    std::abort();
  }
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A record made of the input cut at 0x01: the kind and the place (by the
// first byte of their fields), the date, title, address, rel, the page found,
// the page given and the note.
quillorn::ListingRecord RecordOf(std::string_view input) {
  std::vector<std::string> fields;
  while (fields.size() < 8) {
    const std::size_t cut = input.find('\x01');
    fields.emplace_back(input.substr(0, cut));
    if (cut == std::string_view::npos) {
      input = {};
      break;
    }
    input.remove_prefix(cut + 1);
  }
  fields.emplace_back(input);
  fields.resize(9);
  quillorn::ListingRecord record;
  const auto pick = [](const std::string& field, unsigned count) {
    return field.empty() ? 0u : static_cast<unsigned char>(field[0]) % count;
  };
  record.state.kind =
      static_cast<quillorn::ListingKind>(pick(fields[0], quillorn::kListingKindCount));
  record.state.place = static_cast<quillorn::ListingPlace>(pick(fields[1], 5));
  record.verified = fields[2];
  record.title = fields[3];
  record.address = fields[4];
  record.state.rel = fields[5];
  record.found_page = fields[6];
  record.given_page = fields[7];
  record.note = fields[8];
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto path = quillorn::fuzz::WriteTempFile("listings.txt", input);
  quillorn::ListingsLog log;
  log.Load(path);

  const std::vector<std::string> lines = quillorn::SplitLines(input);
  std::size_t others = 0;
  for (const std::string& line : lines) {
    const auto record = quillorn::ParseListingLine(line);
    if (!record) {
      ++others;
      continue;
    }
    Check(log.Find(record->title, record->address) != nullptr, "a record was not read");
    const auto formatted = quillorn::FormatListingLine(*record);
    Check(formatted.has_value() && *formatted == line + "\r\n",
          "a record does not format back to its line");
  }
  Check(log.size() <= lines.size() - others, "the log holds more than the file's records");

  quillorn::ListingRecord record = RecordOf(input);
  const auto line = quillorn::FormatListingLine(record);
  std::string error;
  if (!line) {
    Check(!quillorn::UpdateListingsFile(path, {record}, error),
          "a record without a line was written");
    Check(FileBytes(path) == input, "a failed write changed the file");
    return 0;
  }
  record.state.rel = quillorn::RelWords(record.state.rel);
  record.found_page = OneLine(record.found_page);
  record.given_page = OneLine(record.given_page);
  record.note = OneLine(record.note);
  Check(line->size() >= 2 && line->ends_with("\r\n") &&
            line->find_first_of("\r\n") == line->size() - 2,
        "a record's line is not one line");
  Check(quillorn::ParseListingLine(std::string_view(*line).substr(0, line->size() - 2)) == record,
        "a record does not read back from its line");

  Check(quillorn::UpdateListingsFile(path, {record}, error), "a record could not be written");
  const auto written = quillorn::ReadLines(path);
  Check(written.has_value(), "the file written cannot be read");
  std::vector<std::string> kept;
  std::size_t own = 0;
  for (const std::string& each : *written) {
    const auto read = quillorn::ParseListingLine(each);
    if (read && read->title == record.title && read->address == record.address) {
      Check(*read == record, "the record's line holds another record");
      ++own;
    } else {
      kept.push_back(each);
    }
  }
  Check(own == 1, "the record is not on one line of the file");
  std::vector<std::string> before;
  for (const std::string& each : lines) {
    const auto read = quillorn::ParseListingLine(each);
    if (!(read && read->title == record.title && read->address == record.address)) {
      before.push_back(each);
    }
  }
  Check(kept == before, "the other lines were not kept");
  quillorn::ListingsLog after;
  after.Load(path);
  for (const auto& [key, each] : log.records()) {
    if (key.first == record.title && key.second == record.address) continue;
    const quillorn::ListingRecord* still = after.Find(key.first, key.second);
    Check(still != nullptr && *still == each, "another record changed");
  }

  const std::string once = FileBytes(path);
  Check(quillorn::UpdateListingsFile(path, {record}, error), "a record could not be written again");
  Check(FileBytes(path) == once, "writing the record again changed the file");
  return 0;
}
