/*
 * Answers HTTP requests on loopback ports after a fixed delay. Each listener has a thread that
 * accepts connections and starts another thread for each; that one answers its requests in turn
 * until the client closes or the server stops. All threads are kept in one list under a mutex. A
 * shared stop flag, looked at between polls of at most 100 ms, ends their loops so that the
 * destructor can join them.
 */
#include "support/delayed_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#include "support/loopback_listener.h"

namespace quillorn::bench {

namespace {

std::string Response(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

DelayedServer::DelayedServer(int ports, int delay_ms, Pages pages)
    : delay_ms_(delay_ms), pages_(std::move(pages)) {
  Open(ports);
}

DelayedServer::DelayedServer(int ports, int delay_ms, std::string body)
    : delay_ms_(delay_ms), response_(Response(body)) {
  Open(ports);
}

void DelayedServer::Open(int ports) {
  for (int i = 0; i < ports; ++i) {
    const testing::LoopbackListener listener = testing::ListenOnLoopback(64);
    listeners_.push_back(listener.socket);
    ports_.push_back(listener.port);
  }
  // Held while the list is filled, since a listener already started may want to add a connection's
  // thread to it.
  std::lock_guard lock(mutex_);
  for (int listener : listeners_) threads_.emplace_back([this, listener] { Listen(listener); });
}

DelayedServer::~DelayedServer() {
  stopping_ = true;
  for (int listener : listeners_) ::shutdown(listener, SHUT_RDWR);
  // The threads are moved out and joined without the lock, because a listener needs it to add a
  // connection's thread and could otherwise never end.
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads.swap(threads_);
  }
  for (std::thread& thread : threads) thread.join();
  // Connection threads started while the listeners were being joined.
  std::lock_guard lock(mutex_);
  for (std::thread& thread : threads_) thread.join();
  for (int listener : listeners_) ::close(listener);
}

std::string DelayedServer::Base(int i) const {
  return "http://127.0.0.1:" + std::to_string(ports_.at(i));
}

void DelayedServer::Listen(int listener) {
  while (!stopping_) {
    pollfd ready{listener, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    threads_.emplace_back([this, client] {
      Serve(client);
      ::close(client);
    });
  }
}

void DelayedServer::Serve(int client) {
  std::string request;
  char buffer[4096];
  while (!stopping_) {
    const size_t end = request.find("\r\n\r\n");
    if (end == std::string::npos) {
      pollfd ready{client, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<size_t>(n));
      continue;
    }
    // For "GET /add/7 HTTP/1.1" the first space is at 3, so the target starts at 4 and runs to the
    // next space, giving "/add/7".
    const size_t target = request.find(' ') + 1;
    const std::string page =
        pages_ ? Response(pages_(request.substr(target, request.find(' ', target) - target)))
               : std::string();
    const std::string& response = pages_ ? page : response_;
    // Only the header block is removed, so a request already received behind it is handled on the
    // next pass without another recv.
    request.erase(0, end + 4);
    ++requests_;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms_));
    size_t sent = 0;
    while (sent < response.size()) {
      const ssize_t n =
          ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }
}

}  // namespace quillorn::bench
