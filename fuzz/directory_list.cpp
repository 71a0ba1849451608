// Fuzz target: "dir.txt" read into the directory table, and the line codec.
//
// 1. Any bytes, written as "dir.txt" and loaded, fill the table with the
//    first 3000 lines (split as the in-memory splitter splits them), each
//    decoded and behind "http://"; the load counts every line and the ones
//    left out. When the first byte ends in three set bits, a long run of
//    filler bytes goes in front, so that the input's line ends fall around
//    the reader's 64 KiB buffer boundary and a line outgrows the buffer.
// 2. The input's bytes other than 255, encoded and decoded again, come back
//    unchanged, at the list's own depth and at a depth taken from the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.h"
#include "directories/codec.h"
#include "directories/directory_list_file.h"
#include "directories/directory_table.h"
#include "temp_folder.h"

namespace {

using quillorn::DirectoryCodec;
using quillorn::DirectoryTable;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "directory_list: %s\n", what);
    std::abort();
  }
}

void CheckRoundTrip(std::string_view plain, int32_t depth) {
  Check(DirectoryCodec::Decode(DirectoryCodec::Encode(plain, depth), depth) == plain,
        "a line does not decode to what was encoded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  std::string file;
  if (size > 0 && (data[0] & 7) == 7) {
    // 65536 - 64 .. 65536 + 60 filler bytes: the boundary lands in the first
    // 64 bytes of the input, or just before them.
    file.assign(65536 - 64 + 4 * (data[0] >> 3), 'q');
  }
  file.append(input);
  const auto path = quillorn::fuzz::WriteTempFile("dir.txt", file);

  // One table for the whole run: each load must replace what the last left.
  static DirectoryTable table;
  const quillorn::DirectoryListLoad load = quillorn::LoadDirectoryList(path, table);
  const std::vector<std::string> lines = quillorn::SplitLines(file);
  const size_t kept = std::min<size_t>(lines.size(), DirectoryTable::kCapacity);
  Check(load.opened, "the file was not opened");
  Check(load.lines == lines.size(), "the load counted another number of lines");
  Check(load.dropped == lines.size() - kept, "the load dropped another number of lines");
  Check(table.DirectoryCount() == static_cast<int32_t>(kept), "the table holds another count");
  for (size_t i = 0; i < kept; ++i) {
    const std::string& entry = table.DirectoryUrls(static_cast<int32_t>(i + 1));
    Check(entry.size() == 7 + lines[i].size() && entry.compare(0, 7, "http://") == 0 &&
              entry.compare(7, std::string::npos,
                            DirectoryCodec::Decode(lines[i], quillorn::ListDepth)) == 0,
          "an entry is not its line decoded behind http://");
  }

  std::string plain(input);
  plain.erase(std::remove(plain.begin(), plain.end(), '\xff'), plain.end());
  CheckRoundTrip(plain, quillorn::ListDepth);
  // A depth from the last byte: 0 (the default depth) to 200, or 301 to 355
  // (taken as 254).
  if (size > 0) CheckRoundTrip(plain, data[size - 1] + (data[size - 1] > 200 ? 100 : 0));
  return 0;
}
