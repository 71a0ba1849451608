/*
 * Runs a loopback server that stalls its client, floods it or offers it a self-signed certificate,
 * as the kind given at construction says. The constructor opens the listener and starts Run, which
 * gives each accepted connection a thread in Answer and closes the socket when that returns. Plain
 * HTTP answers go out through Send, which also keeps the byte total. The loops wait in steps of
 * about 100 ms and look at the stop flag in between, which lets the destructor join their threads.
 */
#include "support/hostile_server.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/loopback_listener.h"

namespace quillorn::testing {

namespace {

// Without the blank line that ends the head: each answer adds its own further headers and then
// that line.
constexpr char kPageHeader[] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";

// Reads the request head; false when the client went or the server stops.
bool ReadRequest(int client, const std::atomic<bool>& stopping) {
  std::string request;
  char buffer[4096];
  // Searches all that has arrived, since the blank line may be split between two reads. A head
  // that reaches 64 KiB without one counts as read.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd ready{client, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) {
      if (stopping) return false;
      continue;
    }
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    request.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::vector<std::string> SlowToParsePages() {
  std::string attributes = "<html><body><form><input";
  // The numbers keep the names distinct, a0 to a119999, as a parser drops repeated attributes;
  // they come to 848,890 bytes.
  for (int i = 0; i < 120000; ++i) attributes += " a" + std::to_string(i);
  attributes += "></form>";
  std::string unclosed = "<html><body><form><input name=url>";
  // 140,000 times 3 bytes and 140,000 times 4 make 980,000 bytes.
  for (int i = 0; i < 140000; ++i) unclosed += "<x>";
  for (int i = 0; i < 140000; ++i) unclosed += "</y>";
  return {attributes, unclosed};
}

HostileServer::HostileServer(Kind kind, const std::filesystem::path& scratch) : kind_(kind) {
  if (kind == Kind::kBadTls) {
    cert_file_ = scratch / "self-signed.pem";
    key_file_ = scratch / "self-signed.key";
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout '" +
        key_file_ + "' -out '" + cert_file_ + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl req failed");
  }
  const LoopbackListener listener = ListenOnLoopback();
  listener_ = listener.socket;
  port_ = listener.port;
  // Started last, because the thread uses the listener and, for kBadTls, the certificate files.
  // The port is known by then, so Url works once the constructor returns.
  thread_ = std::thread([this] { Run(); });
}

HostileServer::~HostileServer() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  // Run is joined first: only it adds to `clients_`, so the loop below can walk the vector without
  // the lock.
  thread_.join();
  for (std::thread& client : clients_) client.join();
  ::close(listener_);
}

std::string HostileServer::Url(const std::string& path) const {
  return std::string(kind_ == Kind::kBadTls ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

void HostileServer::Run() {
  while (!stopping_) {
    pollfd ready{listener_, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    clients_.emplace_back([this, client] {
      Answer(client);
      ::close(client);
    });
  }
}

// Sends all `size` bytes, or returns false once the server stops or the connection fails.
bool HostileServer::Send(int client, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    if (stopping_) return false;
    pollfd ready{client, POLLOUT, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE. The
    // call may take only part: if 20,000 of 65,536 bytes go, the next round offers the other
    // 45,536.
    const ssize_t n = ::send(client, data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
    sent_ += static_cast<std::size_t>(n);
  }
  return true;
}

void HostileServer::Answer(int client) {
  if (kind_ == Kind::kBadTls) {
    // The GSocket closes the descriptor it holds and Run's thread closes `client`, so each needs
    // its own.
    GSocket* socket = g_socket_new_from_fd(::dup(client), nullptr);
    GTlsCertificate* certificate =
        g_tls_certificate_new_from_files(cert_file_.c_str(), key_file_.c_str(), nullptr);
    if (socket != nullptr && certificate != nullptr) {
      GSocketConnection* plain = g_socket_connection_factory_create_connection(socket);
      GIOStream* tls = g_tls_server_connection_new(G_IO_STREAM(plain), certificate, nullptr);
      if (tls != nullptr) {
        g_tls_connection_handshake(G_TLS_CONNECTION(tls), nullptr, nullptr);  // refused
        g_object_unref(tls);
      }
      g_object_unref(plain);
    }
    if (certificate != nullptr) g_object_unref(certificate);
    if (socket != nullptr) g_object_unref(socket);
    return;
  }
  if (!ReadRequest(client, stopping_)) return;
  switch (kind_) {
    case Kind::kSilent:
      while (!stopping_) {
        char byte;
        pollfd ready{client, POLLIN, 0};
        // Further input is read and dropped, so that the client's closing shows as a read of 0 and
        // ends the wait.
        if (::poll(&ready, 1, 100) > 0 && ::recv(client, &byte, 1, 0) <= 0) return;
      }
      return;
    case Kind::kByteASecond: {
      const std::string answer = std::string(kPageHeader) + "\r\n<form><input name=url></form>";
      for (char byte : answer) {
        if (!Send(client, &byte, 1)) return;
        // Ten sleeps of 100,000 microseconds make the second, so a stop is noticed within a tenth
        // of it.
        for (int i = 0; i < 10 && !stopping_; ++i) ::usleep(100000);
      }
      return;
    }
    case Kind::kHugeBody: {
      const std::string head = std::string(kPageHeader) + "Content-Length: 1073741824\r\n\r\n";
      if (!Send(client, head.data(), head.size())) return;
      const std::string chunk(64 * 1024, 'x');
      // 16,384 chunks of 65,536 bytes make exactly the announced 1,073,741,824.
      for (std::size_t sent = 0; sent < (1u << 30); sent += chunk.size()) {
        if (!Send(client, chunk.data(), chunk.size())) return;
      }
      return;
    }
    case Kind::kGzipBomb: {
      const std::string head = std::string(kPageHeader) + "Content-Encoding: gzip\r\n\r\n";
      if (!Send(client, head.data(), head.size())) return;
      GZlibCompressor* compressor = g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 9);
      const std::string zeros(1024 * 1024, '\0');
      std::string packed(64 * 1024, '\0');
      for (;;) {
        gsize read = 0, written = 0;
        // The compressor is never told that the input ends, so the loop runs until a send or the
        // conversion fails. `read` can be ignored, as every round offers the same zeros; a round
        // may yield no output yet.
        const GConverterResult result =
            g_converter_convert(G_CONVERTER(compressor), zeros.data(), zeros.size(), packed.data(),
                                packed.size(), G_CONVERTER_NO_FLAGS, &read, &written, nullptr);
        if (result == G_CONVERTER_ERROR) break;
        if (written > 0 && !Send(client, packed.data(), written)) break;
      }
      g_object_unref(compressor);
      return;
    }
    // Handled before the request is read; listed so that the switch names every kind.
    case Kind::kBadTls:
      return;
  }
}

}  // namespace quillorn::testing
