#include "base/same_site.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <optional>
#include <string>

namespace quillorn {

namespace {

// The host of an absolute address, lower-cased; nothing when it has none.
// An address that is no strict URI but one the browser opens all the same (a
// space pasted before it, a stray '%', bytes that are not UTF-8, or their
// percent escapes in the address the browser reports) is read as leniently.
std::optional<std::string> HostOf(std::string_view address) {
  const std::string text(address);
  if (text.find('\0') != std::string::npos) return std::nullopt;
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) {
    uri = g_uri_parse(text.c_str(),
                      static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED),
                      nullptr);
  }
  if (uri == nullptr) return std::nullopt;
  const char* host = g_uri_get_host(uri);
  std::optional<std::string> result;
  if (host != nullptr && *host != '\0') {
    gchar* lower = g_ascii_strdown(host, -1);
    result = lower;
    g_free(lower);
  }
  g_uri_unref(uri);
  return result;
}

// The registrable domain of `host`; the host itself where it has none.
std::string SiteOf(const std::string& host) {
  if (g_hostname_is_ip_address(host.c_str()) || host.find('.') == std::string::npos) return host;
  GError* error = nullptr;
  const char* base = soup_tld_get_base_domain(host.c_str(), &error);
  if (base != nullptr) return base;
  const bool unknown_suffix = g_error_matches(error, SOUP_TLD_ERROR, SOUP_TLD_ERROR_NO_BASE_DOMAIN);
  g_error_free(error);
  if (!unknown_suffix) return host;
  // A top-level domain the list does not know is a public suffix of one
  // label, as the list's own default rule says: the site is the last two.
  const size_t last_dot = host.rfind('.');
  const size_t before = host.rfind('.', last_dot - 1);
  return before == std::string::npos ? host : host.substr(before + 1);
}

}  // namespace

bool SameSite(std::string_view page_address, std::string_view directory_address) {
  const std::optional<std::string> page = HostOf(page_address);
  const std::optional<std::string> directory = HostOf(directory_address);
  if (!page || !directory) return false;
  return SiteOf(*page) == SiteOf(*directory);
}

}  // namespace quillorn
