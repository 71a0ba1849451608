/*
 * Answers one HTTP request per connection from the pages and handlers a test registers. The
 * constructor opens the listener and starts Run, which accepts connections and gives each a thread
 * in Answer; that thread parses the request, picks the reply, sends it and closes the connection.
 * While the server runs, mutex_ guards the pages, handlers, counts and client threads, and
 * handling_ keeps handlers from overlapping. A hit is counted before the reply is made and an
 * answer after the sending ends, so a test can tell the two moments apart.
 */
#include "support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/loopback_listener.h"

namespace quillorn::testing {

LocalHttpServer::LocalHttpServer() {
  const LoopbackListener listener = ListenOnLoopback();
  listener_ = listener.socket;
  port_ = listener.port;
  thread_ = std::thread([this] { Run(); });
}

LocalHttpServer::~LocalHttpServer() {
  // Set before the shutdown: that wakes poll in Run, whose accept then fails, and the loop must
  // find the flag set to end.
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  // Run alone adds to clients_, so after this join the vector can be walked without the lock. The
  // listener is closed later still, so its number cannot be reused while Run polls it.
  thread_.join();
  for (std::thread& client : clients_) client.join();
  ::close(listener_);
}

void LocalHttpServer::Serve(const std::string& path, const std::string& body,
                            const std::string& content_type, const std::string& headers,
                            const std::string& status) {
  std::lock_guard lock(mutex_);
  pages_[path] = {status, content_type, headers, body};
}

void LocalHttpServer::Handle(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

std::string HttpRequest::Header(const std::string& name) const {
  for (std::size_t at = 0; at < headers.size();) {
    const std::size_t end = headers.find("\r\n", at);
    const std::string line = headers.substr(at, end - at);
    const std::size_t colon = line.find(':');
    // In "Host: a" the colon is at 4, so a name of another length is passed over before letters
    // are compared; the value starts at the first non-space, here 6.
    if (colon == name.size() && ::strncasecmp(line.c_str(), name.c_str(), colon) == 0) {
      const std::size_t value = line.find_first_not_of(' ', colon + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return "";
}

void LocalHttpServer::Redirect(const std::string& path, const std::string& location) {
  Serve(path, "", "text/plain", "Location: " + location + "\r\n", "302 Found");
}

std::string LocalHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LocalHttpServer::LocalhostUrl(const std::string& path) const {
  return "http://localhost:" + std::to_string(port_) + path;
}

int LocalHttpServer::Hits(const std::string& path) {
  std::lock_guard lock(mutex_);
  return hits_[path];
}

int LocalHttpServer::Answered(const std::string& path) {
  std::lock_guard lock(mutex_);
  return answered_[path];
}

void LocalHttpServer::Run() {
  while (!stopping_) {
    pollfd ready{listener_, POLLIN, 0};
    if (::poll(&ready, 1, 200) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Each connection on a thread of its own: a connection the browser opens
    // ahead of time and never uses must not hold up the next request.
    std::lock_guard lock(mutex_);
    clients_.emplace_back([this, client] {
      Answer(client);
      ::close(client);
    });
  }
}

void LocalHttpServer::Answer(int client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    // A connection that sends nothing is given up after two seconds, or as
    // soon as the server stops.
    int waited = 0;
    for (pollfd ready{client, POLLIN, 0}; ::poll(&ready, 1, 100) <= 0; waited += 100) {
      if (stopping_ || waited >= 2000) return;
    }
    ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<size_t>(n));
  }
  HttpRequest read;
  const size_t head_end = request.find("\r\n\r\n");
  const size_t line_end = request.find("\r\n");
  read.method = request.substr(0, request.find(' '));
  // For "GET /a?b=1 HTTP/1.1" start is 4 and the next space is at 10, which gives "/a?b=1", then
  // the path "/a" and the query "b=1".
  const size_t start = request.find(' ') + 1;
  std::string path = request.substr(start, request.find(' ', start) - start);
  const size_t query = path.find('?');
  if (query != std::string::npos) {
    read.query = path.substr(query + 1);
    path.resize(query);
  }
  read.path = path;
  if (head_end != std::string::npos && line_end < head_end) {
    // This ends at head_end + 2, so the last header line keeps its CR LF.
    read.headers = request.substr(line_end + 2, head_end - line_end);
    read.body = request.substr(head_end + 4);
  }
  // A missing header gives "", which strtoul reads as 0, so no body is waited for. Part of the
  // body may already have come with the head.
  const size_t length = std::strtoul(read.Header("Content-Length").c_str(), nullptr, 10);
  while (read.body.size() < length && read.body.size() < (1u << 20)) {
    pollfd ready{client, POLLIN, 0};
    if (::poll(&ready, 1, 2000) <= 0 || stopping_) return;
    ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    read.body.append(buffer, static_cast<size_t>(n));
  }

  std::string status = "404 Not Found", type = "text/plain", headers, body = "not found";
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    // Counted whether or not anything is registered at the path; with neither page nor handler the
    // 404 values above stand.
    ++hits_[path];
    auto page = pages_.find(path);
    if (page != pages_.end()) {
      status = page->second.status;
      type = page->second.content_type;
      headers = page->second.headers;
      body = page->second.body;
    }
    auto found = handlers_.find(path);
    // A handler wins over a page at the same path. It is copied to run without mutex_, so it may
    // call Serve or Hits itself without a deadlock.
    if (found != handlers_.end()) handler = found->second;
  }
  if (handler) {
    std::lock_guard lock(handling_);
    HttpResponse response = handler(read);
    status = std::move(response.status);
    type = std::move(response.content_type);
    headers = std::move(response.headers);
    body = std::move(response.body);
  }
  std::string response = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                         "\r\nContent-Length: " + std::to_string(body.size()) +
                         "\r\nCache-Control: no-store\r\nConnection: close\r\n" + headers + "\r\n" +
                         body;
  size_t sent = 0;
  while (sent < response.size()) {
    // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a closed connection into
    // an error instead of a SIGPIPE, which would end the test process.
    ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  std::lock_guard lock(mutex_);
  ++answered_[path];
}

}  // namespace quillorn::testing
