// The order and pace of a check: addresses start in list order, at most
// `at_once` requests at a time and at most `per_host` to one server (its host
// and port); an address whose server is busy waits while later ones start.
// The scheduler only counts; the requests are made elsewhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn {

struct CheckLimits {
  std::size_t at_once = 8;
  std::size_t per_host = 2;
};

// The server an address is sent to, "host:port" lower-cased (the scheme's
// port when none is given), the address read as the browser reads it; the
// address itself when it names no host.
std::string ServerOf(std::string_view address);

class CheckScheduler {
 public:
  CheckScheduler(const std::vector<std::string>& addresses, CheckLimits limits = {});

  // The addresses that may start now, by index, each marked running.
  std::vector<std::size_t> StartNext();
  // A running address is finished.
  void Finished(std::size_t index);
  // Nothing more starts.
  void Stop() { stopped_ = true; }

  std::size_t Total() const { return servers_.size(); }
  std::size_t Running() const { return running_; }
  std::size_t FinishedCount() const { return finished_; }
  // Nothing runs and nothing more will start.
  bool Done() const { return running_ == 0 && (stopped_ || finished_ == Total()); }

 private:
  CheckLimits limits_;
  std::vector<std::size_t> servers_;  // each address's server, by number
  std::vector<std::size_t> busy_;     // running requests, by server
  std::vector<std::size_t> waiting_;  // indexes not yet started, in order
  std::size_t running_ = 0;
  std::size_t finished_ = 0;
  bool stopped_ = false;
};

}  // namespace quillorn
