// A small HTTP server on 127.0.0.1 for browser tests: serves the pages a test
// registers, on a port of its own, from a thread of its own.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillorn::testing {

// A request as the server read it.
struct HttpRequest {
  std::string method;   // "GET", "POST"
  std::string path;     // without the query
  std::string query;    // after '?', as sent
  std::string headers;  // the header lines, each ending in CR LF
  std::string body;     // as long as its Content-Length says

  // The value of the header `name` (any case), or "".
  std::string Header(const std::string& name) const;
};

// What a handler answers.
struct HttpResponse {
  std::string status = "200 OK";
  std::string content_type = "text/html; charset=utf-8";
  std::string headers;  // further header lines, each "Name: value\r\n"
  std::string body;
};

class LocalHttpServer {
 public:
  // Answers a request on the server's thread for it.
  using Handler = std::function<HttpResponse(const HttpRequest& request)>;

  LocalHttpServer();
  ~LocalHttpServer();

  // Serves `body` at `path` ("/form.html") with the given content type and
  // further header lines (each "Name: value\r\n").
  void Serve(const std::string& path, const std::string& body,
             const std::string& content_type = "text/html; charset=utf-8",
             const std::string& headers = "", const std::string& status = "200 OK");
  // Answers `path` (whatever its query) with what `handler` makes of each
  // request; it runs on the server's threads, one at a time.
  void Handle(const std::string& path, Handler handler);
  // Answers `path` with "302 Found" and the address `location`.
  void Redirect(const std::string& path, const std::string& location);
  // "http://127.0.0.1:PORT" + path.
  std::string Url(const std::string& path) const;
  // "http://localhost:PORT" + path: the same server on another site.
  std::string LocalhostUrl(const std::string& path) const;
  int port() const { return port_; }
  // How many requests asked for `path` so far.
  int Hits(const std::string& path);
  // How many answers to `path` the server has finished sending (or stopped
  // sending because the client closed the connection).
  int Answered(const std::string& path);

 private:
  void Run();
  void Answer(int client);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  struct Page {
    std::string status;
    std::string content_type;
    std::string headers;
    std::string body;
  };
  std::map<std::string, Page> pages_;
  std::map<std::string, Handler> handlers_;
  std::mutex handling_;  // one handler runs at a time
  std::map<std::string, int> hits_;
  std::map<std::string, int> answered_;
  std::thread thread_;
  std::vector<std::thread> clients_;
};

}  // namespace quillorn::testing
