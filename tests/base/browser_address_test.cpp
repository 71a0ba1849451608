#include "base/browser_address.h"

#include <gtest/gtest.h>

#include "base/same_site.h"

namespace quillorn {
namespace {

// Addresses that GLib's strict reading and the browser's read differently:
// each must be what the browser loads.
TEST(BrowserAddress, ReadsAnAddressAsTheBrowserLoadsIt) {
  struct Case {
    const char* address;
    const char* loaded;
  } cases[] = {
      // A backslash is a slash: before an '@', in the host, in the path.
      {"http://a.example\\@b.example/path", "http://a.example/@b.example/path"},
      {"http://a.example\\b.example/", "http://a.example/b.example/"},
      {"http://a.example/x\\y\\@b.example", "http://a.example/x/y/@b.example"},
      {"https:\\\\a.example\\form", "https://a.example/form"},
      {"http:/a.example", "http://a.example/"},
      {"http:a.example/x", "http://a.example/x"},
      {"http:///a.example/x", "http://a.example/x"},
      // An '@' in the path, the query or the fragment names no user.
      {"http://a.example/path@b.example", "http://a.example/path@b.example"},
      {"http://a.example?x@b.example", "http://a.example/?x@b.example"},
      {"http://a.example#@b.example", "http://a.example/#@b.example"},
      // The last '@' ends the user's name and password.
      {"http://u@v@a.example/", "http://u%40v@a.example/"},
      {"http://user:pa ss@a.example/", "http://user:pa%20ss@a.example/"},
      // Spaces and control characters around it dropped, tabs and line
      // breaks inside removed.
      {"  http://a.example/form  ", "http://a.example/form"},
      {"\x01http://a.example/form\x7f", "http://a.example/form%7F"},
      {"http://a.exa\tmple/fo\r\nrm", "http://a.example/form"},
      {"\thttp://a.example/form\n", "http://a.example/form"},
      // The host as the browser asks for it.
      {"HTTP://A.Example:80/Form", "http://a.example/Form"},
      {"https://a.example:443/", "https://a.example/"},
      {"http://a.example:8080/", "http://a.example:8080/"},
      {"http://a.example:/", "http://a.example/"},
      {"http://a%2Eexample/", "http://a.example/"},
      {"http://caf\xc3\xa9.example/", "http://xn--caf-dma.example/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://2130706433/", "http://127.0.0.1/"},
      {"http://0177.0.0.1./", "http://127.0.0.1/"},
      {"http://[0:0::1]:81/", "http://[::1]:81/"},
      // What may not stand in an address escaped; a stray '%' kept.
      {"http://a.example/add?a=100%&b=%zz", "http://a.example/add?a=100%&b=%zz"},
      {"http://a.example/caf\xe9 x?q=\"<'>", "http://a.example/caf%E9%20x?q=%22%3C%27%3E"},
      // Other schemes: only cleaned.
      {" about:blank ", "about:blank"},
      {"mailto:\tme@a.example", "mailto:me@a.example"},
      // Nothing the browser would load.
      {"http://", ""},
      {"http:///", ""},
      {"http://a b.example/", ""},
      {"http://a.example:99999/", ""},
      {"http://a.example:8o/", ""},
      {"http://a%2Fb.example/", ""},
      {"http://1.2.3.4.5/", ""},
      {"http://256.0.0.1/", ""},
      {"http://[::1/", ""},
      {"http://[nothing]/", ""},
      {"http://\xff.example/", ""},
      {"http://0;tp//a.example/", ""},  // no name server knows such a host
      {"http://a{b}.example/", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrowserAddress(c.address), c.loaded) << c.address;
  }
}

TEST(BrowserAddress, HostIsTheOneTheBrowserAsks) {
  struct Case {
    const char* address;
    const char* host;  // nullptr: none
  } cases[] = {
      {"http://a.example\\@b.example/path", "a.example"},
      {"http://user:pw@a.example:8080/", "a.example"},
      {" https://A.EXAMPLE/", "a.example"},
      {"http://[::1]/", "[::1]"},
      {"ftp://files.example/x", "files.example"},
      {"botw.example/submit", nullptr},
      {"about:blank", nullptr},
      {"", nullptr},
      {"http://@/", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> host = BrowserHost(c.address);
    if (c.host == nullptr) {
      EXPECT_FALSE(host) << c.address << " gave " << host.value_or("");
    } else {
      EXPECT_EQ(host.value_or("(none)"), c.host) << c.address;
    }
  }
}

TEST(BrowserAddress, ReferenceIsResolvedAsTheBrowserFollowsIt) {
  struct Case {
    const char* base;
    const char* reference;
    const char* target;
  } cases[] = {
      {"http://a.example/dir/page", "next", "http://a.example/dir/next"},
      {"http://a.example/dir/page", "/top?x=1", "http://a.example/top?x=1"},
      {"http://a.example/dir/page", "\\\\b.example\\form", "http://b.example/form"},
      {"http://a.example/dir/page", "//b.example/form", "http://b.example/form"},
      {"http://a.example/dir/page", "http://c.example\\@d.example/",
       "http://c.example/@d.example/"},
      {"http://a.example/dir/page", " /form ", "http://a.example/form"},
      {"https://a.example/", "ftp://files.example/", "ftp://files.example/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrowserAddressFrom(c.base, c.reference), c.target) << c.base << " + " << c.reference;
  }
}

// Where the password goes and whose submission a form is: the site of the
// host the browser opened, never the one a strict reading finds.
TEST(BrowserAddress, SiteIsTheBrowsersSite) {
  struct Case {
    const char* page;
    const char* directory;
    bool same;
  } cases[] = {
      {"http://a.example/path", "http://a.example\\@b.example/path", true},
      {"http://b.example/path", "http://a.example\\@b.example/path", false},
      {"http://b.example/", "http://a.example\\b.example/", false},
      {"http://b.example/", "http://a.example/x\\@b.example", false},
      {"http://a.example/form", "http://a.example/x\\@b.example", true},
      {"http://a.example/form", " http://a.example/form ", true},
      {"http://a.example/form", "http://a.exa\tmple/form", true},
      {"http://exa.example/form", "http://a.exa\tmple/form", false},
      {"http://127.0.0.1:8080/", "http://0x7f.1:8080/x", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameSite(c.page, c.directory), c.same) << c.page << " / " << c.directory;
  }
}

}  // namespace
}  // namespace quillorn
