/*
 * Keeps listing records in a text file, one tab-separated line to a record, keyed by title and
 * directory address. FormatListingLine and ParseListingLine define the line between them, and
 * ListingsLog loads such lines into memory. UpdateListingsFile works on the file's bytes: it swaps
 * in the new line where a changed record stands, copies the other lines as they are, and appends
 * keys that are new. It formats all changed records before it opens the file, so one bad record
 * leaves the file untouched.
 */
#include "checks/listings_file.h"

#include <glib.h>

#include <set>

#include "base/text_file.h"
#include "records/record_date.h"

namespace quillorn {

namespace {

constexpr std::string_view kBreaks = "\t\r\n";
// Date, title, address, kind, place, rel words, found page, given page and note, in the order
// FormatListingLine writes them.
constexpr std::size_t kFields = 9;

// Each break becomes a space of its own, so a CR LF turns into two.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (kBreaks.find(c) != std::string_view::npos) c = ' ';
  }
  return text;
}

using Key = std::pair<std::string, std::string>;

// The pieces of `bytes` as lines, each with its line end as the file holds
// it; the last may have none.
std::vector<std::string_view> RawLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    // The line end stays with its piece, so the pieces joined again give the same bytes: "a\r\nb"
    // splits into "a\r\n" and "b".
    const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
  return lines;
}

// A line without its line end (LF, or CR LF).
std::string_view Content(std::string_view raw) {
  if (!raw.empty() && raw.back() == '\n') {
    raw.remove_suffix(1);
    // A CR is dropped only in front of an LF; one left alone makes ParseListingLine refuse the
    // line.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  }
  return raw;
}

}  // namespace

std::optional<std::string> FormatListingLine(const ListingRecord& record) {
  // Title and address are refused rather than cleaned as the other free fields are: they form the
  // key, and a changed key would no longer match its record.
  if (record.address.empty() || record.title.find_first_of(kBreaks) != std::string::npos ||
      record.address.find_first_of(kBreaks) != std::string::npos ||
      !(record.verified.empty() || IsRecordDate(record.verified))) {
    return std::nullopt;
  }
  std::string line = record.verified;
  for (const std::string& field :
       {record.title, record.address, ListingKindWord(record.state.kind),
        ListingPlaceWord(record.state.place), RelWords(record.state.rel),
        OneLine(record.found_page), OneLine(record.given_page), OneLine(record.note)}) {
    line += '\t';
    line += field;
  }
  line += "\r\n";
  return line;
}

std::optional<ListingRecord> ParseListingLine(std::string_view line) {
  if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  std::string_view fields[kFields];
  std::size_t start = 0;
  // Takes the first eight fields, each ended by a tab; the ninth is the rest and may hold none, so
  // a line needs exactly eight tabs.
  for (std::size_t i = 0; i + 1 < kFields; ++i) {
    const std::size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) return std::nullopt;
    fields[i] = line.substr(start, tab - start);
    start = tab + 1;
  }
  fields[kFields - 1] = line.substr(start);
  if (fields[kFields - 1].find('\t') != std::string_view::npos) return std::nullopt;
  if (!(fields[0].empty() || IsRecordDate(fields[0])) || fields[2].empty()) return std::nullopt;
  const std::optional<ListingKind> kind = ListingKindFromWord(fields[3]);
  const std::optional<ListingPlace> place = ListingPlaceFromWord(fields[4]);
  // The rel words must already be in RelWords' form: "ugc nofollow" is refused, because it would
  // be written as "nofollow ugc".
  if (!kind || !place || RelWords(fields[5]) != fields[5]) return std::nullopt;
  ListingRecord record;
  record.verified = std::string(fields[0]);
  record.title = std::string(fields[1]);
  record.address = std::string(fields[2]);
  record.state = {*kind, *place, std::string(fields[5])};
  record.found_page = std::string(fields[6]);
  record.given_page = std::string(fields[7]);
  record.note = std::string(fields[8]);
  return record;
}

void ListingsLog::Load(const std::filesystem::path& file) {
  LineReader reader;
  // A file that cannot be opened leaves the log as it was, without an error.
  if (!reader.Open(file)) return;
  std::string line;
  while (reader.Next(line)) {
    // Lines that do not parse are skipped; of several with one key, the last counts.
    if (auto record = ParseListingLine(line)) Put(*record);
  }
}

void ListingsLog::Put(const ListingRecord& record) {
  records_.insert_or_assign(Key{record.title, record.address}, record);
}

const ListingRecord* ListingsLog::Find(std::string_view title, std::string_view address) const {
  const auto it = records_.find(Key{std::string(title), std::string(address)});
  // The pointer leads into the log itself, so a later Put of the same key changes the record it
  // shows.
  return it == records_.end() ? nullptr : &it->second;
}

bool UpdateListingsFile(const std::filesystem::path& file,
                        const std::vector<ListingRecord>& changed, std::string& error) {
  if (changed.empty()) return true;
  // The line of each changed record, the last of a key counting, and the keys
  // in the order they first come.
  std::map<Key, std::string> lines;
  std::vector<Key> order;
  for (const ListingRecord& record : changed) {
    std::optional<std::string> line = FormatListingLine(record);
    if (!line) {
      error = "the directory's address is empty, or a field holds a tab or a line break";
      return false;
    }
    Key key{record.title, record.address};
    if (!lines.contains(key)) order.push_back(key);
    lines.insert_or_assign(std::move(key), std::move(*line));
  }

  const std::filesystem::path target = WrittenPath(file);
  gchar* contents = nullptr;
  gsize length = 0;
  GError* failure = nullptr;
  std::string old_bytes;
  if (g_file_get_contents(target.c_str(), &contents, &length, &failure)) {
    old_bytes.assign(contents, length);
    g_free(contents);
  } else if (g_error_matches(failure, G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
    // A missing file counts as an empty one. The error must be cleared, since `failure` is used
    // again for the writing and has to be null there.
    g_clear_error(&failure);
  } else {
    // A file that cannot be read is not replaced by one without its lines.
    error = failure->message;
    g_error_free(failure);
    return false;
  }

  std::string bytes;
  bytes.reserve(old_bytes.size() + changed.size() * 128);
  std::set<Key> written;
  for (const std::string_view raw : RawLines(old_bytes)) {
    const std::optional<ListingRecord> record = ParseListingLine(Content(raw));
    if (record) {
      Key key{record->title, record->address};
      const auto it = lines.find(key);
      if (it != lines.end()) {
        // The first line of a key takes its new line; later ones go.
        if (written.insert(std::move(key)).second) bytes += it->second;
        continue;
      }
    }
    // Reached by records that did not change and by lines that do not parse, which keep their
    // bytes and line ends.
    bytes += raw;
  }
  // A last line without its end would otherwise run together with the first record appended.
  if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
  for (const Key& key : order) {
    if (!written.contains(key)) bytes += lines[key];
  }

  // GLib writes a temporary file and renames it over the target, so a failed write does not leave
  // half a file in its place.
  if (!g_file_set_contents(target.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                           &failure)) {
    error = failure->message;
    g_error_free(failure);
    return false;
  }
  return true;
}

}  // namespace quillorn
