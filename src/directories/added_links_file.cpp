#include "directories/added_links_file.h"

#include <vector>

#include "base/line_breaks.h"
#include "base/text_file.h"

namespace quillorn {

void AppendAddedLinks(const std::filesystem::path& file, DirectoryTable& table,
                      DirectoryListView& list, std::ostream& diagnostics) {
  LineReader reader;
  if (!reader.Open(file)) {
    diagnostics << "quillorn: cannot read " << file.string() << "; no added links are listed\n";
    return;
  }
  size_t overflow = 0;
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(line)) {
    if (!table.Append(line)) ++overflow;
    lines.push_back(std::move(line));
  }
  // The list gets every line, also those the table had no room for.
  list.AppendAll(std::move(lines));
  if (reader.Failed()) {
    diagnostics << "quillorn: reading " << file.string() << " failed part-way\n";
  }
  if (overflow > 0) {
    diagnostics << "quillorn: the directory table is full (" << DirectoryTable::kCapacity
                << " addresses); " << overflow << " added links are listed but cannot be opened\n";
  }
}

AppendResult AppendTypedLinks(const std::filesystem::path& file, std::string_view typed) {
  return AppendToFile(file, ToCrLf(typed) + "\r\n");
}

}  // namespace quillorn
