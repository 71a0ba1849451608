#include "directories/added_links_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <vector>

#include <glib.h>

#include "base/line_breaks.h"
#include "base/text_file.h"
#include "directories/directory_navigator.h"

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

std::optional<size_t> AddedLinkLine(int index) {
  if (index < static_cast<int>(kBuiltInLabels.size())) return std::nullopt;
  return static_cast<size_t>(index) - kBuiltInLabels.size();
}

std::optional<std::string> WithoutListedLine(std::string_view bytes,
                                             const std::vector<std::string>& listed) {
  if (listed.empty()) return std::nullopt;
  // Lines as LineReader reads them: each ends at LF, a CR right before it
  // belongs to the line end, and a last line may have none.
  size_t begin = 0;
  for (size_t i = 0; i < listed.size(); ++i) {
    if (begin >= bytes.size()) return std::nullopt;  // the file has fewer lines
    const size_t lf = bytes.find('\n', begin);
    const size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
    size_t stop = lf == std::string_view::npos ? bytes.size() : lf;
    if (lf != std::string_view::npos && stop > begin && bytes[stop - 1] == '\r') --stop;
    if (bytes.substr(begin, stop - begin) != listed[i]) return std::nullopt;
    if (i + 1 == listed.size()) {
      std::string rest;
      rest.reserve(bytes.size() - (next - begin));
      rest.append(bytes.substr(0, begin));
      rest.append(bytes.substr(next));
      return rest;
    }
    begin = next;
  }
  return std::nullopt;
}

RemoveLinkResult RemoveListedLine(const std::filesystem::path& file,
                                  const std::vector<std::string>& listed) {
  using Failure = RemoveLinkResult::Failure;
  RemoveLinkResult result;
  const std::filesystem::path target = WrittenPath(file);
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(target.c_str(), &contents, &length, &error)) {
    result.failure = Failure::kUnreadable;
    result.error = error->message;
    g_error_free(error);
    return result;
  }
  const std::optional<std::string> bytes =
      WithoutListedLine(std::string_view(contents, length), listed);
  g_free(contents);
  if (!bytes) {
    result.failure = Failure::kChanged;
    return result;
  }
  // A file the user may not write is not replaced, though its folder would
  // let a new file take its place.
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0 || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    result.failure = Failure::kUnwritable;
    result.error = std::strerror(errno);
    return result;
  }
  // A temporary file beside the file, renamed over it once complete; GLib
  // removes the temporary file when anything fails.
  if (!g_file_set_contents_full(
          target.c_str(), bytes->data(), static_cast<gssize>(bytes->size()),
          static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                             G_FILE_SET_CONTENTS_ONLY_EXISTING),
          static_cast<int>(info.st_mode & 07777), &error)) {
    result.failure = Failure::kUnwritable;
    result.error = error->message;
    g_error_free(error);
  }
  return result;
}

}  // namespace quillorn
