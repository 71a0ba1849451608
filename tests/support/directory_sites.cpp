/*
 * Plays a web directory for tests, with pages built in memory and the search form, the kind of
 * result link and the matching rule chosen at construction. The handled paths lead to Answer,
 * which notes the request, lets a block override everything else, and otherwise picks a page. A
 * search passes through FieldValue into the list of queries and on to ResultsPage, which shows the
 * listing only while it is set as listed and the words match. Tests change settings and read the
 * notes under the same mutex that Answer holds.
 */
#include "support/directory_sites.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace quillorn::testing {

namespace {

// Used both as a handled path and as a link in the results, so the two cannot drift apart.
constexpr char kListingPath[] = "/listing/42/bluefinch-pottery.html";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// application/x-www-form-urlencoded, decoded.
std::string FormDecoded(const std::string& text) {
  // For example, "a+b%26c" gives "a b&c". A '%' without two hex digits after it, as in "100%" or
  // "%zz", is kept as it is.
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      result += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() &&
               std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      result += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      // Skips the two digits; the loop's own step moves past the '%'.
      i += 2;
    } else {
      result += text[i];
    }
  }
  return result;
}

// The value of `name` in a query or form body, decoded; "" when absent.
std::string FieldValue(const std::string& fields, const std::string& name) {
  // Pairs are split before they are decoded, so an encoded "%26" inside a value does not end it.
  // In "type=links&keyword=blue+finch" the name "keyword" gives "blue finch". If a name occurs
  // twice, the first one counts.
  std::size_t at = 0;
  while (at <= fields.size()) {
    // The last pair has no '&' after it, so find gives npos and the end of the text is used; the
    // step to end + 1 then finishes the loop.
    const std::size_t end = std::min(fields.find('&', at), fields.size());
    const std::string pair = fields.substr(at, end - at);
    const std::size_t equals = pair.find('=');
    // Without a '=' the whole pair is the name, and its value is empty.
    if (FormDecoded(pair.substr(0, equals)) == name) {
      return equals == std::string::npos ? "" : FormDecoded(pair.substr(equals + 1));
    }
    at = end + 1;
  }
  return "";
}

// Works character by character, so the '&' of an entity just written is not escaped again.
std::string Escaped(const std::string& text) {
  std::string result;
  for (char c : text) {
    switch (c) {
      case '&':
        result += "&amp;";
        break;
      case '<':
        result += "&lt;";
        break;
      case '>':
        result += "&gt;";
        break;
      case '"':
        result += "&quot;";
        break;
      default:
        result += c;
    }
  }
  return result;
}

// The frame of every page of the directory: its header, navigation and
// footer, as the scripts' default themes have them.
std::string Page(const std::string& title, const std::string& content) {
  // Title and content go in as they are, so a caller must escape any text that came from a
  // request. The footer puts a link to another site on each page, whether or not the listing is
  // there.
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<title>" +
         title +
         " - Greenleaf Web Directory</title>"
         "<link rel=\"stylesheet\" href=\"/templates/default/style.css\"></head>\n<body>"
         "<div id=\"header\"><a href=\"/\" class=\"logo\">Greenleaf Web Directory</a>"
         "<ul class=\"menu\"><li><a href=\"/\">Home</a></li>"
         "<li><a href=\"/submit.php\">Submit Link</a></li>"
         "<li><a href=\"/latest.php\">Latest Links</a></li>"
         "<li><a href=\"/top.php\">Top Hits</a></li>"
         "<li><a href=\"/contact.php\">Contact</a></li></ul></div>\n"
         "<div id=\"content\">" +
         content +
         "</div>\n"
         "<div id=\"footer\">&copy; Greenleaf Web Directory. "
         "<a href=\"https://www.theme-makers.example/\">Theme by Theme Makers</a></div>"
         "</body></html>\n";
}

// Follows the search form on the front page. The constructor registers no handler for these
// category paths.
constexpr char kCategories[] =
    "<h2>Categories</h2><table class=\"categories\"><tr>"
    "<td><a href=\"/arts/\">Arts &amp; Crafts</a> <span class=\"count\">(214)</span></td>"
    "<td><a href=\"/business/\">Business</a> <span class=\"count\">(1022)</span></td>"
    "<td><a href=\"/home-garden/\">Home &amp; Garden</a> <span class=\"count\">(388)</span></td>"
    "</tr><tr><td><a href=\"/shopping/\">Shopping</a> <span class=\"count\">(760)</span></td>"
    "<td><a href=\"/travel/\">Travel</a> <span class=\"count\">(145)</span></td></tr></table>";

// A directory's other listings, on each page of results.
constexpr char kOtherListings[] =
    "<div class=\"link\"><a class=\"title\" href=\"https://www.kiln-supply.example/\" "
    "target=\"_blank\">Kiln Supply Co.</a><p class=\"description\">Kilns, glazes and clay "
    "for studio potters.</p></div>";

}  // namespace

DirectorySite::DirectorySite(Search search, Results results, Matches matches)
    : search_(search), results_(results), matches_(matches) {
  // The newsletter, login and submit paths have no page of their own in Answer; handling them
  // means that a form sent there is recorded and thanked.
  for (const char* path :
       {"/", "/search.php", "/results.php", "/advanced-search.php", "/newsletter.php", "/login.php",
        "/submit.php", "/out.php", kListingPath}) {
    // The handler keeps a pointer to this object, which therefore must not move or go away while
    // the server can still call it.
    server_.Handle(path, [this](const HttpRequest& request) { return Answer(request); });
  }
}

// Takes effect with the next request, for the results, the listing's page and the redirect alike.
void DirectorySite::SetListed(bool listed) {
  std::lock_guard lock(mutex_);
  listed_ = listed;
}

// An empty status lifts the block, and `challenge` then has no effect.
void DirectorySite::Block(const std::string& status, bool challenge) {
  std::lock_guard lock(mutex_);
  blocked_ = status;
  challenge_ = challenge;
}

// Returns a copy made under the lock, which stays as it is while more requests come in. Blocked
// requests are in it too.
std::vector<HttpRequest> DirectorySite::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> DirectorySite::Queries() {
  std::lock_guard lock(mutex_);
  return queries_;
}

int DirectorySite::Posts(const std::string& path) {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const auto& r) {
    return r.method == "POST" && r.path == path;
  }));
}

HttpResponse DirectorySite::Answer(const HttpRequest& request) {
  // Held until the response is complete, so the page builders can read listed_ without locking,
  // and one page cannot mix two settings.
  std::lock_guard lock(mutex_);
  // Noted before the block is looked at, so tests can count what was sent to a site that refuses.
  requests_.push_back(request);
  if (!blocked_.empty()) {
    HttpResponse response;
    response.status = blocked_;
    if (challenge_) {
      response.headers = "cf-mitigated: challenge\r\n";
      response.body =
          "<!DOCTYPE html><html><head><title>Just a moment...</title></head><body>"
          "<h1>Checking your browser before accessing the site.</h1>"
          "<noscript>Enable JavaScript and cookies to continue</noscript>"
          "<form id=\"challenge-form\" action=\"/?__challenge=1\" method=\"POST\">"
          "<input type=\"hidden\" name=\"md\" value=\"a81f\"></form></body></html>";
    } else {
      response.body = Page("Too many requests", "<p>Please slow down.</p>");
    }
    return response;
  }
  if (request.path == "/") return FrontPage();
  if (request.path == "/advanced-search.php") return SearchPage();
  if (request.path == "/search.php" || request.path == "/results.php") {
    const std::string fields = request.method == "POST" ? request.body : request.query;
    // These names must match the text boxes in FrontPage and SearchPage. With two boxes only
    // "keyword" is read, so words typed into "where" are noted as an empty query.
    const char* box = search_ == Search::kOneBoxGet              ? "q"
                      : search_ == Search::kTwoBoxes             ? "keyword"
                      : search_ == Search::kPostBesideNewsletter ? "term"
                                                                 : "search";
    queries_.push_back(FieldValue(fields, box));
    return ResultsPage(queries_.back());
  }
  if (request.path == kListingPath) return ListingPageAnswer();
  // While the site is not listed, the redirect leads back to the front page instead of failing.
  if (request.path == "/out.php") {
    HttpResponse response;
    response.status = "302 Found";
    response.content_type = "text/plain";
    response.headers = "Location: " + (listed_ ? SiteAddress() : std::string("/")) + "\r\n";
    return response;
  }
  HttpResponse response;
  response.body = Page("Thank you", "<p>Thank you.</p>");
  return response;
}

// Each kind of search sets a different task for whoever looks for the search box, while the frame
// and the categories stay the same.
HttpResponse DirectorySite::FrontPage() const {
  std::string search;
  switch (search_) {
    case Search::kOneBoxGet:
      search =
          "<form action=\"/results.php\" method=\"get\"><input type=\"text\" name=\"q\" "
          "size=\"30\"> <input type=\"submit\" value=\"Go\"></form>";
      break;
    // The box for the city comes first, so taking the first text box on the page is wrong here.
    case Search::kTwoBoxes:
      search =
          "<form id=\"search\" action=\"/search.php\" method=\"get\" class=\"search-form\">"
          "<input type=\"hidden\" name=\"type\" value=\"links\">"
          "<input type=\"text\" name=\"where\" placeholder=\"City or region\">"
          "<input type=\"text\" name=\"keyword\" placeholder=\"Keywords\">"
          "<select name=\"category\"><option value=\"0\" selected>All categories</option>"
          "<option value=\"3\">Arts &amp; Crafts</option></select>"
          "<input type=\"submit\" value=\"Search\"></form>";
      break;
    // The front page has no form at all; the box is on the page behind this link.
    case Search::kOneLinkAway:
      search = "<p class=\"tools\"><a href=\"/advanced-search.php\">Advanced Search</a></p>";
      break;
    // The newsletter's form stands before the search and also has a text box and uses POST. The
    // hidden token is sent along, but Answer does not check it.
    case Search::kPostBesideNewsletter:
      search =
          "<div class=\"box\"><h3>Newsletter</h3><form method=\"post\" "
          "action=\"/newsletter.php\"><input type=\"text\" name=\"email\" "
          "placeholder=\"Your e-mail\"><input type=\"submit\" value=\"Subscribe\"></form></div>"
          "<div class=\"box\"><form method=\"post\" action=\"/search.php\">"
          "<input type=\"text\" name=\"term\"><input type=\"hidden\" name=\"token\" "
          "value=\"7f3a\"><button type=\"submit\">Search</button></form></div>";
      break;
    // The only text box belongs to the login, so a query typed there is never recorded as a
    // search.
    case Search::kNone:
      search =
          "<div class=\"box\"><h3>Members</h3><form method=\"post\" action=\"/login.php\">"
          "<input type=\"text\" name=\"user\"><input type=\"password\" name=\"pass\">"
          "<input type=\"submit\" value=\"Log in\"></form></div>";
      break;
  }
  HttpResponse response;
  response.headers = "Set-Cookie: SESSID=5e1c0a; path=/\r\n";
  response.body = Page("Home", search + kCategories);
  return response;
}

// Its box is called "search", the name that Answer falls back on when the front page has no search
// box of its own.
HttpResponse DirectorySite::SearchPage() const {
  HttpResponse response;
  response.body =
      Page("Advanced Search",
           "<h1>Advanced Search</h1><form action=\"/search.php\" method=\"get\">"
           "<label for=\"s\">Search for</label><input type=\"text\" id=\"s\" name=\"search\">"
           "<label><input type=\"radio\" name=\"in\" value=\"all\" checked> all words</label>"
           "<label><input type=\"radio\" name=\"in\" value=\"any\"> any word</label>"
           "<input type=\"submit\" value=\"Find\"></form>");
  return response;
}

HttpResponse DirectorySite::ResultsPage(const std::string& query) const {
  const std::string asked = Lower(query);
  // The test for an empty query is needed because find of an empty string succeeds at 0, which
  // would list the site for a search without words.
  const bool by_title = !asked.empty() && Lower(SiteTitle()).find(asked) != std::string::npos;
  const bool by_address = !asked.empty() && Lower(SiteAddress()).find(asked) != std::string::npos;
  // An address found in the query's words counts only under kAddressOrTitle; otherwise such a
  // search has to match the title or finds nothing.
  const bool found = listed_ && (by_title || (matches_ == Matches::kAddressOrTitle && by_address));
  // The query is repeated even when nothing is found, so its text on the page does not prove a
  // listing.
  std::string content = "<h1>Search results for &quot;" + Escaped(query) + "&quot;</h1>";
  if (!found) {
    content += "<p class=\"none\">No links found.</p>";
  } else {
    std::string link;
    switch (results_) {
      case Results::kStraight:
        link = "<a class=\"title\" href=\"" + SiteAddress() + "\" target=\"_blank\">";
        break;
      case Results::kNofollow:
        link = "<a class=\"title\" href=\"" + SiteAddress() + "\" rel=\"nofollow\">";
        break;
      // The link stays within the directory; the site's address is one page further on, in
      // ListingPageAnswer.
      case Results::kDirectoryPage:
        link = std::string("<a class=\"title\" href=\"") + kListingPath + "\">";
        break;
      // The address is not in the link and comes out only in the Location header of /out.php. The
      // host name is still printed below the entry as plain text, as for the other kinds of
      // result.
      case Results::kRedirect:
        link = "<a class=\"title\" href=\"/out.php?id=42\" rel=\"nofollow\">";
        break;
    }
    content += "<p>Found 2 links.</p><div class=\"link\">" + link + SiteTitle() +
               "</a><p class=\"description\">Hand-thrown stoneware from a small studio.</p>"
               "<span class=\"url\">www.bluefinch-pottery.example</span></div>" +
               kOtherListings;
  }
  HttpResponse response;
  response.body = Page("Search", content);
  return response;
}

HttpResponse DirectorySite::ListingPageAnswer() const {
  HttpResponse response;
  // Checked here as well as in the results, so a listing page opened directly is gone as soon as
  // the site is no longer listed.
  if (!listed_) {
    response.status = "404 Not Found";
    response.body = Page("Not found", "<p>This link does not exist.</p>");
    return response;
  }
  response.body =
      Page(SiteTitle(), "<h1>" + SiteTitle() +
                            "</h1><p class=\"description\">Hand-thrown stoneware from a small "
                            "studio.</p><p>Address: <a href=\"" +
                            SiteAddress() + "\" rel=\"ugc\" target=\"_blank\">" + SiteAddress() +
                            "</a></p><p>Category: <a href=\"/arts/\">Arts &amp; Crafts</a></p>");
  return response;
}

}  // namespace quillorn::testing
