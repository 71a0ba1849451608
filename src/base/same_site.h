// Whether a page is on a directory's site: the same registrable domain (the
// public suffix list decides, as libsoup's soup_tld_get_base_domain gives it),
// or, for an IP address, a single-label host or a host that is itself a
// public suffix, the same host. The scheme and port do not matter. Each
// address has the host the browser reads in it (browser_address.h).
#pragma once

#include <string_view>

namespace quillorn {

bool SameSite(std::string_view page_address, std::string_view directory_address);

}  // namespace quillorn
