// HTTP servers on 127.0.0.1 for the check benchmarks: `ports` listeners, each
// connection on a thread of its own and kept alive, every request answered
// after `delay_ms` with `body`, or with the page `pages` gives for the
// request's target (its path and query).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillorn::bench {

class DelayedServer {
 public:
  using Pages = std::function<std::string(const std::string& target)>;

  DelayedServer(int ports, int delay_ms, std::string body);
  DelayedServer(int ports, int delay_ms, Pages pages);
  ~DelayedServer();
  DelayedServer(const DelayedServer&) = delete;
  DelayedServer& operator=(const DelayedServer&) = delete;

  // "http://127.0.0.1:PORT" of listener `i`.
  std::string Base(int i) const;
  int ports() const { return static_cast<int>(ports_.size()); }
  long Requests() const { return requests_; }

 private:
  void Open(int ports);
  void Listen(int listener);
  void Serve(int client);

  int delay_ms_;
  std::string response_;
  Pages pages_;
  std::vector<int> listeners_;
  std::vector<int> ports_;
  std::atomic<bool> stopping_{false};
  std::atomic<long> requests_{0};
  std::mutex mutex_;
  std::vector<std::thread> threads_;
};

}  // namespace quillorn::bench
