// Web addresses as the embedded browser reads them. An address the user
// typed, pasted or added is loaded by the web's own reading, which forgives
// more than a strict URI and, for some addresses, finds another host than
// GLib's reading would: in `http://a.example\@b.example/` the browser asks
// a.example (a backslash ends the host as a slash does), where a strict
// reading takes `a.example\` for a user name and b.example for the host.
// Whatever decides a site or a server from an address (where the password
// may go, which directory a submission is for, what a check asks) reads it
// here, so that it is the place the browser goes to.
//
// For http and https, as the browser does: spaces and control characters
// before and after are dropped; tabs and line breaks inside are removed; a
// backslash is a slash; any run of slashes and backslashes after the scheme
// leads to the host; the host ends at the first slash, backslash, '?' or '#',
// and what comes before its last '@' is the user's name and password; the
// host's percent escapes are decoded, international names are made ASCII
// (IDNA), letters lower-cased, and an IPv4 address written as numbers in any
// of the forms the browser takes (`0x7f.1`, `2130706433`) is written out in
// full. For other schemes only the first two steps apply.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillorn {

// The address the browser loads for `address`, written so that GLib reads
// it as the browser does: for http and https with the scheme and host as
// above, the default port left out, the path starting with a slash, and the
// bytes that may not stand in a URI percent-encoded (a '%' the browser keeps
// as it is stays, so GLib needs G_URI_FLAGS_PARSE_RELAXED for it). Empty
// when the browser would load nothing: no host, a host or port it refuses,
// or a host that no name can have (a character other than a letter, digit,
// '-', '_' or dot, which the browser would ask name servers for in vain).
std::string BrowserAddress(std::string_view address);

// The address the browser goes to for `reference` (a link, or a redirect's
// Location) on the page at `base`, itself read by BrowserAddress: a
// reference with a scheme is read alone; a relative one, whose backslashes
// are slashes too (`\\host\path` leads to another host, as `//host/path`
// does), is resolved against `base`. Empty when the browser would go
// nowhere.
std::string BrowserAddressFrom(std::string_view base, std::string_view reference);

// The host the browser asks for `address`, in lower case, ASCII; an IPv6
// address in brackets. Nothing when the address has none.
std::optional<std::string> BrowserHost(std::string_view address);

// `text` with its percent escapes decoded as the browser decodes them: a '%'
// not followed by two hexadecimal digits stays as it is. With
// `plus_is_space`, a '+' reads as a space, as in a form's encoding.
std::string PercentDecoded(std::string_view text, bool plus_is_space = false);

}  // namespace quillorn
