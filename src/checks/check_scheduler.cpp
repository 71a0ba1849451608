/*
 * Decides which addresses of a list may be requested now, without making requests itself. The
 * constructor gives each distinct server a number, and StartNext and Finished count running
 * requests under it. A caller starts what StartNext returns, reports each one to Finished, and
 * calls StartNext again to fill the freed slots.
 */
#include "checks/check_scheduler.h"

#include <glib.h>

#include <unordered_map>

#include "base/browser_address.h"

namespace quillorn {

std::string ServerOf(std::string_view address) {
  const std::string loaded = BrowserAddress(address);
  GUri* uri =
      g_uri_parse(loaded.c_str(),
                  static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr);
  if (uri == nullptr || g_uri_get_host(uri) == nullptr || *g_uri_get_host(uri) == '\0') {
    if (uri != nullptr) g_uri_unref(uri);
    return std::string(address);
  }
  gchar* host = g_ascii_strdown(g_uri_get_host(uri), -1);
  int port = g_uri_get_port(uri);
  // GLib gives -1 when the address names no port. An https address on host Foo becomes foo:443,
  // and other schemes fall to 80.
  if (port < 0) port = g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 ? 443 : 80;
  std::string server = std::string(host) + ':' + std::to_string(port);
  g_free(host);
  g_uri_unref(uri);
  return server;
}

CheckScheduler::CheckScheduler(const std::vector<std::string>& addresses, CheckLimits limits)
    : limits_(limits) {
  std::unordered_map<std::string, std::size_t> numbers;
  servers_.reserve(addresses.size());
  for (const std::string& address : addresses) {
    // The size is read before the insertion, so new servers are numbered from 0: servers a, b, a
    // give 0, 1, 0.
    const auto [it, added] = numbers.try_emplace(ServerOf(address), numbers.size());
    servers_.push_back(it->second);
  }
  busy_.assign(numbers.size(), 0);
  waiting_.reserve(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) waiting_.push_back(i);
}

std::vector<std::size_t> CheckScheduler::StartNext() {
  std::vector<std::size_t> started;
  if (stopped_) return started;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    const std::size_t index = waiting_[i];
    std::size_t& busy = busy_[servers_[index]];
    if (running_ < limits_.at_once && busy < limits_.per_host) {
      ++busy;
      ++running_;
      started.push_back(index);
    } else {
      // Moves what must wait to the front of the same vector, keeping its order. kept never passes
      // i, so no unread index is overwritten. With the default limits and servers a, a, a, b,
      // indexes 0, 1 and 3 start and 2 waits.
      waiting_[kept++] = index;
      // With every slot taken nothing later can start.
      if (running_ >= limits_.at_once) {
        for (++i; i < waiting_.size(); ++i) waiting_[kept++] = waiting_[i];
        break;
      }
    }
  }
  waiting_.resize(kept);
  return started;
}

// Call once for each index that StartNext returned. The counts are unsigned, so one call too many
// would wrap them to huge values and block further starts.
void CheckScheduler::Finished(std::size_t index) {
  --busy_[servers_[index]];
  --running_;
  ++finished_;
}

}  // namespace quillorn
