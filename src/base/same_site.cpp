#include "base/same_site.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <optional>
#include <string>

#include "base/browser_address.h"

namespace quillorn {

namespace {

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
  const std::optional<std::string> page = BrowserHost(page_address);
  const std::optional<std::string> directory = BrowserHost(directory_address);
  if (!page || !directory) return false;
  return SiteOf(*page) == SiteOf(*directory);
}

}  // namespace quillorn
