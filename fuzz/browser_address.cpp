// Fuzz target: an address read as the browser reads it.
//
// Any bytes as an address, and as a reference on a page: what BrowserAddress
// writes for an http or https address is read back the same (the reading is
// settled), and GLib's reading of it finds the very host that BrowserHost
// gives, so that whatever parses the written address with GLib asks the
// browser's server. A host holds no byte that could end it or hide another.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "base/browser_address.h"

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "browser_address: %s\n", what);
    std::abort();
  }
}

bool IsWeb(const std::string& address) {
  return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

void CheckWritten(const std::string& written) {
  if (!IsWeb(written)) return;
  Check(quillorn::BrowserAddress(written) == written, "the written address reads differently");
  const std::optional<std::string> host = quillorn::BrowserHost(written);
  Check(host.has_value() && !host->empty(), "a written address without a host");
  for (char c : *host) {
    const auto byte = static_cast<unsigned char>(c);
    Check(byte > 0x20 && byte < 0x7F && std::string_view("/\\?#@%").find(c) == std::string::npos,
          "a host with a byte that ends it");
    Check(!(c >= 'A' && c <= 'Z'), "a host in capitals");
  }
  GUri* uri =
      g_uri_parse(written.c_str(),
                  static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr);
  Check(uri != nullptr, "GLib cannot read the written address");
  const char* glib_host = g_uri_get_host(uri);
  std::string expected = *host;
  if (expected.front() == '[') expected = expected.substr(1, expected.size() - 2);
  Check(glib_host != nullptr && g_ascii_strcasecmp(glib_host, expected.c_str()) == 0,
        "GLib reads another host in the written address");
  g_uri_unref(uri);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string written = quillorn::BrowserAddress(input);
  CheckWritten(written);
  const std::optional<std::string> host = quillorn::BrowserHost(input);
  if (IsWeb(written)) Check(host == quillorn::BrowserHost(written), "the host changed in writing");

  // The same bytes as a link on a page.
  const std::string followed = quillorn::BrowserAddressFrom("http://dir.example/a/b?c", input);
  CheckWritten(followed);
  return 0;
}
