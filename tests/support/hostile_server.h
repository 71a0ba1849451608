// Servers on 127.0.0.1 that misbehave on purpose, each on a port of its own
// and a thread per connection, for the directory check's tests:
//   kSilent      accepts, reads the request and never answers
//   kByteASecond sends its answer one byte a second
//   kHugeBody    answers a page of 1 GB (as much as the client reads)
//   kGzipBomb    a gzip body that unpacks to zeros without end
//   kBadTls      a TLS server with a self-signed certificate made by openssl
//                at start
// and pages that are quick to send and slow to read (SlowToParsePages).
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillorn::testing {

// Pages of about 1 MiB that an HTML parser takes minutes over: one tag with
// 120,000 attributes (each new one is compared with those before it), and
// 140,000 unclosed unknown tags followed by as many end tags of another name
// (each end tag looks through every open element).
std::vector<std::string> SlowToParsePages();

class HostileServer {
 public:
  enum class Kind { kSilent, kByteASecond, kHugeBody, kGzipBomb, kBadTls };

  // `scratch` holds the certificate of kBadTls.
  explicit HostileServer(Kind kind, const std::filesystem::path& scratch = {});
  ~HostileServer();
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  // "http://127.0.0.1:PORT/" + path ("https" for kBadTls).
  std::string Url(const std::string& path = "") const;
  // How many bytes the server has sent so far, over all connections.
  std::size_t BytesSent() const { return sent_; }

 private:
  void Run();
  void Answer(int client);
  bool Send(int client, const char* data, std::size_t size);

  Kind kind_;
  int listener_ = -1;
  int port_ = 0;
  std::string cert_file_, key_file_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> sent_{0};
  std::mutex mutex_;
  std::thread thread_;
  std::vector<std::thread> clients_;
};

}  // namespace quillorn::testing
