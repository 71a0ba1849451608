// Byte text files: the program's data files are read line by line and kept as
// the bytes they hold. A line ends at LF; a CR right before that LF belongs to
// the line end. The line end after the last line does not start another line.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn {

// Reads a file one line at a time, without holding the whole file in memory.
class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens the file; false when it cannot be opened for reading (missing, a
  // folder, no permission).
  bool Open(const std::filesystem::path& path);
  // Reads the next line into `line` (without its line end). False at the end
  // of the file or at a read failure; Failed() tells the two apart.
  bool Next(std::string& line);
  bool Failed() const { return failed_; }

 private:
  bool Fill();

  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  bool failed_ = false;
};

// Every line of a file, or nothing when it cannot be opened. A read failure
// part-way keeps the lines read until then.
std::optional<std::vector<std::string>> ReadLines(const std::filesystem::path& path);

// Splits text held in memory by the same rule as LineReader.
std::vector<std::string> SplitLines(std::string_view text);

// What an append did.
struct AppendResult {
  // Every byte landed and reached the disk.
  bool appended = false;
  // After a failure: whether the file is known to be at its old length. False
  // only when the part that landed could not be taken back.
  bool file_as_before = true;
  // After a failure: why, in a few words.
  std::string error;

  explicit operator bool() const { return appended; }
};

// Appends `bytes` to the file, creating it when missing, and waits until they
// are on the disk. A file whose last line has no line end (one edited by
// hand) first gets CR LF, so that the bytes start a line of their own. All or
// nothing: whatever fails on the way (the write, or the flush to the disk),
// the part that landed is taken back, so the file is at its old length and a
// retry adds the bytes once. A close that fails after the bytes reached the
// disk does not undo the append.
AppendResult AppendToFile(const std::filesystem::path& path, std::string_view bytes);

// Where writing `path` whole puts the bytes: the file a symbolic link leads
// to (a link to a link is followed on), so that the link stays; `path` itself
// when it is no link. A link that leads nowhere yet is written through all the
// same, making its target.
std::filesystem::path WrittenPath(std::filesystem::path path);

}  // namespace quillorn
