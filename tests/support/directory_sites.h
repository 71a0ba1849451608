// A web directory on 127.0.0.1 for the tests of listing verification: a
// server of its own whose pages follow the markup of the directory scripts in
// use (a front page with categories and a search, result pages, a page of
// each listing, an "out" redirect), searched for one site, the profile's. It
// records every request, so that a test sees what was asked and sent.
//
//   DirectorySite site(DirectorySite::Search::kPostBesideNewsletter,
//                      DirectorySite::Results::kDirectoryPage);
//   ... verify site.Address() for site.SiteAddress() / site.SiteTitle() ...
//   EXPECT_EQ(site.Posts("/newsletter.php"), 0);
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "support/local_http_server.h"

namespace quillorn::testing {

class DirectorySite {
 public:
  // Where the directory offers its search.
  enum class Search {
    kOneBoxGet,             // a GET form with one text box on the front page
    kTwoBoxes,              // a search form with a keyword and a location box
    kOneLinkAway,           // none on the front page; an "Advanced search" link
    kPostBesideNewsletter,  // a POST search form after a POST newsletter form
    kNone,                  // no search at all (a submission form only)
  };
  // How a found site shows on the results.
  enum class Results {
    kStraight,       // a link to the site
    kNofollow,       // a link to the site with rel="nofollow"
    kDirectoryPage,  // a link to the directory's page of the listing only,
                     // which links to the site (rel="ugc")
    kRedirect,       // a link to the directory's "out" redirect to the site
  };
  // What the search matches.
  enum class Matches { kAddressOrTitle, kTitleOnly };

  DirectorySite(Search search, Results results, Matches matches = Matches::kAddressOrTitle);

  // The directory's address as "submitted.txt" holds it (its submission page).
  std::string Address() const { return server_.Url("/submit.php?c=12"); }
  // The directory's own page of the listing (for a listing page the user gives).
  std::string ListingPage() const { return server_.Url("/listing/42/bluefinch-pottery.html"); }
  // The site that is listed, and its title.
  static std::string SiteAddress() { return "https://www.bluefinch-pottery.example/"; }
  static std::string SiteTitle() { return "Bluefinch Pottery"; }

  // Whether the site shows on the results and its page (false: the listing
  // was taken down; the search finds nothing and its page is gone).
  void SetListed(bool listed);
  // Every page answers `status` ("403 Forbidden", "429 Too Many Requests");
  // with `challenge`, a bot check's page and its "cf-mitigated" header.
  void Block(const std::string& status, bool challenge);

  // Every request so far, in order.
  std::vector<HttpRequest> Requests();
  // The queries the search was sent (the value of its query box), in order.
  std::vector<std::string> Queries();
  // How many POST requests `path` received.
  int Posts(const std::string& path);

  LocalHttpServer& server() { return server_; }

 private:
  HttpResponse Answer(const HttpRequest& request);
  HttpResponse FrontPage() const;
  HttpResponse SearchPage() const;
  HttpResponse ResultsPage(const std::string& query) const;
  HttpResponse ListingPageAnswer() const;

  Search search_;
  Results results_;
  Matches matches_;
  std::mutex mutex_;
  bool listed_ = true;
  std::string blocked_;
  bool challenge_ = false;
  std::vector<HttpRequest> requests_;
  std::vector<std::string> queries_;
  LocalHttpServer server_;  // last: its threads end before the rest goes
};

}  // namespace quillorn::testing
