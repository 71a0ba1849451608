/*
 * Reads and rewrites addresses by the rules of a web browser. Input is first cleaned and its
 * scheme found; an http or https address is then split into parts, each checked or escaped by its
 * own rule, and put together again, while other schemes are passed on or read by GLib. A relative
 * reference is resolved against its base and then takes the same path. No state is kept between
 * calls, and a refused address shows as an empty string or an empty optional.
 */
#include "base/browser_address.h"

#include <gio/gio.h>
#include <glib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace quillorn {

namespace {

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Spaces and control characters before and after dropped, tabs and line
// breaks inside removed: the first thing the browser does with any address.
std::string Cleaned(std::string_view address) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative there, and the
  // ends of UTF-8 text would be trimmed as if they were spaces.
  const auto outside = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  std::size_t begin = 0;
  std::size_t end = address.size();
  while (begin < end && outside(address[begin])) ++begin;
  while (end > begin && outside(address[end - 1])) --end;
  std::string text;
  text.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    const char c = address[i];
    if (c != '\t' && c != '\n' && c != '\r') text += c;
  }
  return text;
}

// The scheme in lower case; empty when the address starts with none.
std::string SchemeOf(std::string_view text) {
  // Whatever stands before the first colon counts if its characters fit, so "localhost:8080" has
  // the scheme "localhost", while "a/b:c" has none because of the slash.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !IsAsciiAlpha(text[0])) return {};
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = text[i];
    if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return {};
    scheme += AsciiLower(c);
  }
  return scheme;
}

// Appends `part`, each byte that `escape` names written as %XX.
template <typename Escape>
void AppendEscaped(std::string& out, std::string_view part, Escape escape) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : part) {
    // Unsigned, so that the shift below gives an index from 0 to 15. Bytes are escaped one by one:
    // the two UTF-8 bytes C3 A9 become "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    if (escape(byte)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
}

// The bytes escaped in every part; the four sets below add to them. None of them holds '%', so
// escapes already in an address stay as they are and are not escaped twice.
bool OutsideUri(unsigned char c) { return c <= 0x20 || c >= 0x7F; }

// '?' and '#' need no place here, as the path is cut off before the first of them.
bool EscapedInPath(unsigned char c) {
  return OutsideUri(c) || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}';
}

bool EscapedInQuery(unsigned char c) {
  return OutsideUri(c) || c == '"' || c == '<' || c == '>' || c == '\'';
}

bool EscapedInFragment(unsigned char c) {
  return OutsideUri(c) || c == '"' || c == '<' || c == '>' || c == '`';
}

// The delimiters are escaped too: a bare '@', ':' or '/' in a name or password could move the
// place where the host begins when the written address is read again.
bool EscapedInUserInfo(unsigned char c) {
  static constexpr std::string_view kSet = "\"#<>?`{}/:;=@[\\]^|";
  return OutsideUri(c) || kSet.find(static_cast<char>(c)) != std::string_view::npos;
}

// Gives -1 for anything but a hexadecimal digit. Ipv4Part uses it for every base and checks the
// digit against the base itself.
int HexValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One part of an IPv4 address as the browser reads it: decimal, octal after
// a leading 0, hexadecimal after 0x; nothing when it is none.
std::optional<std::uint64_t> Ipv4Part(std::string_view part) {
  // "10" is 10, "010" is 8 and "0x10" is 16. A lone "0" stays decimal, "0x" with nothing after it
  // gives 0, and "09" is refused because 9 is no octal digit.
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : part) {
    const int digit = HexValue(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    // Holding the value at 2^32 keeps a long run of digits from wrapping around to a small number;
    // Ipv4Host refuses 2^32 in any position.
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // too large either way
  }
  return value;
}

// Splits at the dots and drops one empty label at the end, so "a.b." gives the same labels as
// "a.b". The result has at least one label, which lets callers use back() unchecked. The labels
// point into `host` and must not outlive it.
std::vector<std::string_view> Labels(std::string_view host) {
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = host.find('.', start);
    labels.push_back(host.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();
  return labels;
}

// Whether the browser reads `host` as an IPv4 address: its last label is a
// number.
bool EndsInNumber(std::string_view host) {
  const std::string_view last = Labels(host).back();
  if (last.empty()) return false;
  bool digits = true;
  for (char c : last) digits = digits && IsAsciiDigit(c);
  // Digits alone are enough, even if they make no valid octal number: a host ending in "09" is
  // then refused by Ipv4Host instead of being taken for a name.
  if (digits) return true;
  if (last.size() < 2 || last[0] != '0' || (last[1] != 'x' && last[1] != 'X')) return false;
  for (char c : last.substr(2)) {
    if (HexValue(c) < 0) return false;
  }
  return true;
}

// The IPv4 address `host` names, written out in full; nothing when the
// browser refuses it.
std::optional<std::string> Ipv4Host(std::string_view host) {
  const std::vector<std::string_view> labels = Labels(host);
  if (labels.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view label : labels) {
    // An empty label inside, as in "1..2", is refused; one at the end was already dropped by
    // Labels.
    if (label.empty()) return std::nullopt;
    const std::optional<std::uint64_t> number = Ipv4Part(label);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // With two numbers the last fills 3 bytes and must be below 2^24. For "0x7f.1" the numbers are
  // 127 and 1; 127 moves up 24 bits and 1 is added, which gives the bytes 127, 0, 0 and 1.
  const std::size_t rest = 5 - numbers.size();  // bytes the last number fills
  if (numbers.back() >= (std::uint64_t{1} << (8 * rest))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string((address >> 24) & 0xFF) + '.' + std::to_string((address >> 16) & 0xFF) +
         '.' + std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

// The host as the browser asks for it; nothing when it refuses it.
std::optional<std::string> CanonicalHost(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '[') {
    // This also refuses a lone "[", so the text has at least two characters when the brackets are
    // cut off.
    if (text.back() != ']') return std::nullopt;
    const std::string inner(text.substr(1, text.size() - 2));
    GInetAddress* address = g_inet_address_new_from_string(inner.c_str());
    if (address == nullptr || g_inet_address_get_family(address) != G_SOCKET_FAMILY_IPV6) {
      if (address != nullptr) g_object_unref(address);
      return std::nullopt;
    }
    // Writing the parsed address out again gives different spellings of one IPv6 address the same
    // text.
    gchar* written = g_inet_address_to_string(address);
    std::string host = std::string("[") + written + "]";
    g_free(written);
    g_object_unref(address);
    return host;
  }
  // Decoding comes before the checks below, so an escaped delimiter is caught as well: "a%2Fb"
  // becomes "a/b" and is refused.
  std::string host = PercentDecoded(text);
  bool ascii = true;
  for (char c : host) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii) {
    if (!g_utf8_validate(host.data(), static_cast<gssize>(host.size()), nullptr)) {
      return std::nullopt;
    }
    // Turns an international name into its ASCII form, which then goes through the same character
    // check as any other host.
    gchar* converted = g_hostname_to_ascii(host.c_str());
    if (converted == nullptr) return std::nullopt;
    host = converted;
    g_free(converted);
  }
  static constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|";
  for (char& c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || kForbidden.find(c) != std::string_view::npos) {
      return std::nullopt;
    }
    c = AsciiLower(c);
  }
  if (host.empty()) return std::nullopt;
  // Tested only after decoding and lower-casing, so an escaped digit counts as a digit. A host
  // that ends in a number but is no valid IPv4 address is refused and not kept as a name.
  if (EndsInNumber(host)) return Ipv4Host(host);
  return host;
}

// An http or https address read into its parts, as the browser does.
struct WebAddress {
  std::string scheme;
  std::string user_info;  // escaped, without the '@'
  std::string host;
  std::string port;  // empty for the scheme's own
  std::string rest;  // path (never empty), query and fragment, escaped
};

// Expects `text` as Cleaned leaves it and `scheme` as SchemeOf found it there, since the scheme's
// length tells where the rest begins. Gives nothing when the host or the port is refused.
std::optional<WebAddress> ReadWebAddress(const std::string& text, std::string scheme) {
  WebAddress address;
  address.scheme = std::move(scheme);
  std::size_t start = address.scheme.size() + 1;
  while (start < text.size() && (text[start] == '/' || text[start] == '\\')) ++start;
  // The authority ends here, before '@' or ':' is looked for, so those characters in a path or
  // query cannot change the host.
  std::size_t end = text.find_first_of("/\\?#", start);
  if (end == std::string::npos) end = text.size();
  std::string_view authority(text.data() + start, end - start);

  // The last '@' separates the host; earlier ones belong to the user info and are escaped. In
  // "a@b@c" the host is "c" and the user info becomes "a%40b".
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view info = authority.substr(0, at);
    const std::size_t colon = info.find(':');
    AppendEscaped(address.user_info, info.substr(0, colon), EscapedInUserInfo);
    if (colon != std::string_view::npos) {
      address.user_info += ':';
      AppendEscaped(address.user_info, info.substr(colon + 1), EscapedInUserInfo);
    }
    authority.remove_prefix(at + 1);
  }

  std::size_t host_end = authority.size();
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host_end = close + 1;
    // After the closing bracket only a port may follow. The colons inside the brackets belong to
    // the address, which is why this case is kept apart from the next.
    if (host_end < authority.size() && authority[host_end] != ':') return std::nullopt;
  } else {
    // Without a colon find gives npos, and the minimum turns that into the end of the authority.
    host_end = std::min(authority.find(':'), authority.size());
  }
  std::optional<std::string> host = CanonicalHost(authority.substr(0, host_end));
  if (!host) return std::nullopt;
  address.host = std::move(*host);

  if (host_end < authority.size()) {
    const std::string_view port = authority.substr(host_end + 1);
    std::uint32_t number = 0;
    for (char c : port) {
      if (!IsAsciiDigit(c)) return std::nullopt;
      number = number * 10 + static_cast<std::uint32_t>(c - '0');
      // Checked after each digit, so the number cannot overflow however long the port is.
      if (number > 65535) return std::nullopt;
    }
    const std::uint32_t own = address.scheme == "https" ? 443 : 80;
    // The scheme's own port is dropped and leading zeros vanish: "0080" is left out for http and
    // written as "80" for https. A colon with no digits after it counts as no port.
    if (!port.empty() && number != own) address.port = std::to_string(number);
  }

  const std::string_view rest(text.data() + end, text.size() - end);
  const std::size_t query = rest.find_first_of("?#");
  const std::size_t fragment = rest.find('#');
  std::string path(rest.substr(0, query));
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  AppendEscaped(address.rest, path, EscapedInPath);
  // When '#' comes first there is no query, and a '?' after it belongs to the fragment. Without a
  // fragment the length is larger than what is left, and substr stops at the end.
  if (query != std::string_view::npos && rest[query] == '?') {
    AppendEscaped(address.rest, rest.substr(query, fragment - query), EscapedInQuery);
  }
  if (fragment != std::string_view::npos) {
    AppendEscaped(address.rest, rest.substr(fragment), EscapedInFragment);
  }
  return address;
}

bool IsWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// The host of an address of another scheme, read leniently by GLib.
std::optional<std::string> OtherHost(const std::string& text) {
  // GLib reads up to the first NUL, so it would see only part of such a text.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  // The strict reading is tried first; the relaxed one is for addresses it turns down.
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

}  // namespace

// Whether a name server could know `host`: letters, digits, '-', '_' and
// dots. The browser takes other characters in a host too (';', '{', '"'), but
// no name resolves to an address then, and GLib would read another host in
// such an address.
bool NameServersKnow(const std::string& host) {
  // An IPv6 address needs no name server, and its brackets and colons would fail the test below.
  // `host` must not be empty, which CanonicalHost sees to.
  if (host.front() == '[') return true;
  for (char c : host) {
    if (!IsAsciiAlpha(c) && !IsAsciiDigit(c) && c != '-' && c != '_' && c != '.') return false;
  }
  return true;
}

std::string BrowserAddress(std::string_view address) {
  std::string text = Cleaned(address);
  const std::string scheme = SchemeOf(text);
  // Addresses of other schemes come back cleaned but otherwise unchanged, and so does text without
  // a scheme.
  if (!IsWebScheme(scheme)) return text;
  const std::optional<WebAddress> read = ReadWebAddress(text, scheme);
  if (!read || !NameServersKnow(read->host)) return {};
  std::string written = read->scheme + "://";
  if (!read->user_info.empty()) written += read->user_info + '@';
  written += read->host;
  if (!read->port.empty()) written += ':' + read->port;
  return written + read->rest;
}

std::string BrowserAddressFrom(std::string_view base, std::string_view reference) {
  std::string text = Cleaned(reference);
  // A reference with a scheme of its own is complete, and the base is not looked at.
  if (!SchemeOf(text).empty()) return BrowserAddress(text);
  const std::string base_address = BrowserAddress(base);
  if (IsWebScheme(SchemeOf(base_address))) {
    // Backslashes count as slashes only in the part before the query and fragment, and must be
    // turned before GLib resolves the reference, because GLib does not take them for separators.
    const std::size_t end = text.find_first_of("?#");
    for (std::size_t i = 0; i < text.size() && i < end; ++i) {
      if (text[i] == '\\') text[i] = '/';
    }
  }
  constexpr auto kFlags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED);
  gchar* resolved = g_uri_resolve_relative(base_address.c_str(), text.c_str(), kFlags, nullptr);
  if (resolved == nullptr) return {};
  // The resolved address is read once more, so its host is checked and its parts are escaped like
  // those of an address given in full.
  std::string address = BrowserAddress(resolved);
  g_free(resolved);
  return address;
}

// Unlike BrowserAddress, this does not ask NameServersKnow: for a host such as "a;b" it gives the
// host, while BrowserAddress gives an empty string.
std::optional<std::string> BrowserHost(std::string_view address) {
  const std::string text = Cleaned(address);
  const std::string scheme = SchemeOf(text);
  if (!IsWebScheme(scheme)) return OtherHost(text);
  std::optional<WebAddress> read = ReadWebAddress(text, scheme);
  if (!read) return std::nullopt;
  return std::move(read->host);
}

std::string PercentDecoded(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hexadecimal digits after it is kept as it stands, so "5%" and "%zz" come
    // out unchanged. Decoding runs once: "%2541" gives "%41". The result may hold any byte, NUL
    // and invalid UTF-8 included.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += plus_is_space && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

}  // namespace quillorn
