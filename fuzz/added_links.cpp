// Fuzz target: the added-links reader over a table that may be nearly full.
//
// The first byte chooses how many addresses the table already holds: b for
// b below 16, else 3000 - (b - 16), so most inputs meet a table within 240
// entries of its capacity, and some a full one. The other bytes, written as
// "addedlinks.txt" and read, must give the list every line, in order; the
// table takes lines while it has room and never goes beyond its capacity,
// and what it held before stays as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_file.h"
#include "directories/added_links_file.h"
#include "directories/directory_list_view.h"
#include "directories/directory_table.h"
#include "temp_folder.h"

namespace {

using quillorn::DirectoryTable;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "added_links: %s\n", what);
    std::abort();
  }
}

class RecordingList : public quillorn::DirectoryListView {
 public:
  int Count() const override { return static_cast<int>(entries.size()); }
  std::string Text(int index) const override { return entries.at(index); }
  int Current() const override { return -1; }
  void Append(const std::string& label) override { entries.push_back(label); }
  void Clear() override { Check(false, "the reader cleared the list"); }
  void MakeCurrent(int) override { Check(false, "the reader made an entry current"); }

  std::vector<std::string> entries;
};

// What the table holds before the read: entry i is item i - 1.
const std::vector<std::string>& Prefilled() {
  static const std::vector<std::string> prefilled = [] {
    std::vector<std::string> addresses;
    for (int32_t i = 1; i <= DirectoryTable::kCapacity; ++i) {
      addresses.push_back("http://p" + std::to_string(i));
    }
    return addresses;
  }();
  return prefilled;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t prefill = data[0] < 16 ? data[0] : DirectoryTable::kCapacity - (data[0] - 16);
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);

  const auto path = quillorn::fuzz::WriteTempFile("addedlinks.txt", file);
  DirectoryTable table;
  const std::vector<std::string>& before = Prefilled();
  table.Fill(before.begin(), before.begin() + prefill);
  RecordingList list;
  std::ostringstream diagnostics;
  quillorn::AppendAddedLinks(path, table, list, diagnostics);

  const std::vector<std::string> lines = quillorn::SplitLines(file);
  Check(list.entries == lines, "the list did not get every line in order");
  const size_t room = static_cast<size_t>(DirectoryTable::kCapacity - prefill);
  const size_t stored = lines.size() < room ? lines.size() : room;
  Check(table.DirectoryCount() == prefill + static_cast<int32_t>(stored),
        "the table took another number of lines");
  Check(table.DirectoryCount() <= DirectoryTable::kCapacity, "the table went beyond capacity");
  for (int32_t i = 1; i <= prefill; ++i) {
    Check(table.DirectoryUrls(i) == before[i - 1], "an entry written before was changed");
  }
  for (size_t k = 0; k < stored; ++k) {
    Check(table.DirectoryUrls(prefill + 1 + static_cast<int32_t>(k)) == lines[k],
          "an added entry is not its line");
  }
  const bool said_full = diagnostics.str().find("is full") != std::string::npos;
  Check(said_full == (stored < lines.size()), "lines left out of the table were not reported");
  return 0;
}
