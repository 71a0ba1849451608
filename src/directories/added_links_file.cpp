#include "directories/added_links_file.h"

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
  std::string line;
  while (reader.Next(line)) {
    list.Append(line);
    if (!table.Append(line)) ++overflow;
  }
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
