#include "base/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace quillorn {

namespace {

constexpr size_t kChunk = 64 * 1024;

// Whether the file open on `fd` is empty or ends in LF: true also when its
// last byte cannot be read (a pipe, a file open for writing only), where
// nothing is known to be missing.
bool EndsInLineFeed(int fd, const struct stat& info) {
  if (!S_ISREG(info.st_mode) || info.st_size == 0) return true;
  char last = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, &last, 1, info.st_size - 1);
    if (n < 0 && errno == EINTR) continue;
    return n != 1 || last == '\n';
  }
}

// Writes all of `bytes`; 0, or the error that stopped the write.
int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

LineReader::~LineReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool LineReader::Open(const std::filesystem::path& path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  struct stat info {};
  if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  buffer_.resize(kChunk);
  return true;
}

bool LineReader::Fill() {
  if (eof_ || failed_ || file_ == nullptr) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  end_ += got;
  if (got == 0) {
    if (std::ferror(file_)) {
      failed_ = true;
    } else {
      eof_ = true;
    }
    return false;
  }
  return true;
}

bool LineReader::Next(std::string& line) {
  if (file_ == nullptr) return false;
  size_t scanned = 0;  // bytes after begin_ already searched for a line end
  for (;;) {
    const char* base = buffer_.data() + begin_;
    size_t available = end_ - begin_;
    const void* lf = std::memchr(base + scanned, '\n', available - scanned);
    if (lf != nullptr) {
      size_t length = static_cast<const char*>(lf) - base;
      size_t kept = length;
      if (kept > 0 && base[kept - 1] == '\r') --kept;
      line.assign(base, kept);
      begin_ += length + 1;
      return true;
    }
    scanned = available;
    if (!Fill()) {
      if (failed_ || end_ == begin_) return false;
      line.assign(buffer_.data() + begin_, end_ - begin_);  // last line, no line end
      begin_ = end_;
      return true;
    }
  }
}

std::optional<std::vector<std::string>> ReadLines(const std::filesystem::path& path) {
  LineReader reader;
  if (!reader.Open(path)) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t lf = text.find('\n', begin);
    if (lf == std::string_view::npos) {
      lines.emplace_back(text.substr(begin));
      break;
    }
    size_t stop = lf;
    if (stop > begin && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text.substr(begin, stop - begin));
    begin = lf + 1;
  }
  return lines;
}

AppendResult AppendToFile(const std::filesystem::path& path, std::string_view bytes) {
  AppendResult result;
  // Read access tells whether the file ends its last line; a file that may
  // only be written is appended to as it is.
  constexpr int kFlags = O_APPEND | O_CREAT | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDWR | kFlags, 0644);
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | kFlags, 0644);
  if (fd < 0) {
    result.error = std::strerror(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.error = std::strerror(errno);
    ::close(fd);
    return result;
  }
  std::string line_end;
  if (!bytes.empty() && !EndsInLineFeed(fd, info)) line_end = "\r\n";
  int failure = 0;
  for (std::string_view part : {std::string_view(line_end), bytes}) {
    failure = WriteAll(fd, part);
    if (failure != 0) break;
  }
  // A file that cannot be flushed (a pipe, say) has nothing to flush.
  if (failure == 0 && ::fsync(fd) != 0 && errno != EINVAL) failure = errno;
  if (failure != 0) {
    result.error = std::strerror(failure);
    // Take back the part that did land, so the file never ends half-written
    // and a retry does not add the bytes twice.
    result.file_as_before = ::ftruncate(fd, info.st_size) == 0;
    ::close(fd);
    return result;
  }
  // The bytes are on the disk: a close that reports a failure now cannot
  // take them back.
  ::close(fd);
  result.appended = true;
  return result;
}

std::filesystem::path WrittenPath(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) break;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

}  // namespace quillorn
