// The verification of listings against directories on 127.0.0.1 whose pages
// follow the directory scripts' markup (support/directory_sites.h), and
// against servers that misbehave on purpose.
#include "checks/listing_verify.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/directory_sites.h"
#include "support/hostile_server.h"
#include "support/local_http_server.h"
#include "support/main_loop.h"
#include "support/process_usage.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::ChildProcesses;
using testing::DirectorySite;
using testing::HostileServer;
using testing::LocalHttpServer;
using testing::RunFor;
using testing::StillGoingOn;
using testing::WaitUntil;

constexpr char kUserAgent[] = "Mozilla/5.0 (X11; Linux x86_64) quillorn-test";

SiteCheckOptions Options(unsigned time_limit_ms = 20000) {
  SiteCheckOptions options;
  options.user_agent = kUserAgent;
  options.time_limit_ms = time_limit_ms;
  options.page_reader = QUILLORN_PAGE_READER;
  return options;
}

ListingTarget TargetOf(const DirectorySite& site, const std::string& given_page = {}) {
  return {site.Address(), given_page, DirectorySite::SiteAddress(), DirectorySite::SiteTitle()};
}

ListingTarget TargetAt(const std::string& directory) {
  return {directory, {}, DirectorySite::SiteAddress(), DirectorySite::SiteTitle()};
}

// "listed on the results (nofollow) at PAGE", "no answer: time limit".
std::string Described(const ListingFound& found) {
  std::string text = ListingText(found.state);
  if (!found.found_page.empty()) text += " at " + found.found_page;
  if (!found.detail.empty()) text += ": " + found.detail;
  return text;
}

struct VerifyRun {
  std::vector<std::string> found;  // Described, by index
  std::vector<int> reported;       // how often each target was reported
  int done = 0;
  std::chrono::milliseconds took{};
};

VerifyRun VerifyAll(const std::vector<ListingTarget>& targets,
                    SiteCheckOptions options = Options()) {
  VerifyRun run;
  run.found.resize(targets.size());
  run.reported.resize(targets.size());
  const auto start = std::chrono::steady_clock::now();
  ListingVerification verification(
      targets, options,
      [&](std::size_t index, const ListingFound& found) {
        run.found[index] = Described(found);
        ++run.reported[index];
      },
      [&] { ++run.done; });
  verification.Start();
  WaitUntil([&] { return run.done > 0; }, 60);
  run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  return run;
}

// What a verification may send of a profile: its address or title as the
// search's query, nothing else; and no cookie the directory set comes back.
void ExpectOnlyTheQuerySent(DirectorySite& site) {
  for (const std::string& query : site.Queries()) {
    EXPECT_TRUE(query == DirectorySite::SiteAddress() || query == DirectorySite::SiteTitle())
        << query;
  }
  for (const testing::HttpRequest& request : site.Requests()) {
    EXPECT_EQ(request.Header("Cookie"), "") << request.path;
    EXPECT_EQ(request.Header("User-Agent"), kUserAgent);
    if (request.method == "POST") {
      EXPECT_EQ(request.path, "/search.php");
    }
  }
}

TEST(ListingVerification, FindsTheListingWhereEachScriptShowsIt) {
  using Search = DirectorySite::Search;
  using Results = DirectorySite::Results;
  struct Case {
    Search search;
    Results results;
    std::string state;
    std::string page;  // the path of the page that holds the link
  };
  const Case cases[] = {
      {Search::kOneBoxGet, Results::kStraight, "listed on the results", "/results.php?q="},
      {Search::kTwoBoxes, Results::kNofollow, "listed on the results (nofollow)", "/search.php?"},
      {Search::kOneLinkAway, Results::kDirectoryPage, "listed on its page in the directory (ugc)",
       "/listing/42/bluefinch-pottery.html"},
      {Search::kPostBesideNewsletter, Results::kRedirect,
       "listed through the directory's redirect (nofollow)", "/search.php"},
      {Search::kNone, Results::kStraight, "no search", ""},
  };
  std::vector<std::unique_ptr<DirectorySite>> sites;
  std::vector<ListingTarget> targets;
  for (const Case& c : cases) {
    sites.push_back(std::make_unique<DirectorySite>(c.search, c.results));
    targets.push_back(TargetOf(*sites.back()));
  }
  const VerifyRun run = VerifyAll(targets);
  ASSERT_EQ(run.done, 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const std::string expected =
        cases[i].page.empty() ? cases[i].state
                              : cases[i].state + " at " + sites[i]->server().Url(cases[i].page);
    EXPECT_TRUE(run.found[i].starts_with(expected)) << run.found[i];
    EXPECT_EQ(run.reported[i], 1);
    ExpectOnlyTheQuerySent(*sites[i]);
  }
  // The site's address found it; the title was never asked.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sites[i]->Queries(), std::vector<std::string>{DirectorySite::SiteAddress()});
  }
  // The two-box form: the query in its keyword box, the other box empty,
  // its hidden field and choice as the page has them.
  const std::vector<testing::HttpRequest> asked = sites[1]->Requests();
  ASSERT_EQ(asked.back().path, "/search.php");
  EXPECT_EQ(asked.back().query,
            "type=links&where=&keyword=https%3A%2F%2Fwww.bluefinch-pottery.example%2F&category=0");
  // The newsletter beside the search form was never sent; the search was,
  // with its token.
  EXPECT_EQ(sites[3]->Posts("/newsletter.php"), 0);
  EXPECT_EQ(sites[3]->Posts("/search.php"), 1);
  EXPECT_NE(sites[3]->Requests().at(1).body.find("token=7f3a"), std::string::npos);
  // Without a search nothing is sent: no login, no submission.
  EXPECT_EQ(sites[4]->Requests().size(), 1u);
}

// A page of the scripts' own, served where its links point (their host
// `dir.example` is this server).
std::string ScriptPage(const LocalHttpServer& server, const std::string& name) {
  std::string page = testing::ReadFile(std::string(QUILLORN_LISTING_PAGES) + "/" + name);
  const std::string host = "http://dir.example";
  for (std::size_t at = page.find(host); at != std::string::npos; at = page.find(host, at)) {
    page.replace(at, host.size(), server.Url(""));
  }
  return page;
}

// A front page whose search is POST beside a newsletter and a login form,
// results that link only to the directory's page of the site, and that page
// linking to the site through the directory's redirect.
TEST(ListingVerification, FindsTheListingThroughTheScriptsOwnPages) {
  LocalHttpServer server;
  server.Serve("/", ScriptPage(server, "front_post_search_newsletter.html"));
  server.Serve("/guide/index.php", ScriptPage(server, "results_detail_only.html"));
  server.Serve("/modules/links/singlelink.php", ScriptPage(server, "detail_out_redirect.html"));
  server.Redirect("/modules/links/out.php", "http://site.example/");
  const VerifyRun run =
      VerifyAll({{server.Url("/guide/submit.php"), "", "http://site.example/", "Blue Kites"}});
  ASSERT_EQ(run.done, 1);
  EXPECT_EQ(run.found[0], "listed through the directory's redirect at " +
                              server.Url("/modules/links/singlelink.php?cid=3&lid=17"));
  EXPECT_EQ(server.Hits("/guide/newsletter.php"), 0);
  EXPECT_EQ(server.Hits("/guide/login.php"), 0);
}

TEST(ListingVerification, AsksTheTitleOnlyWhenTheAddressFindsNothing) {
  DirectorySite by_title(DirectorySite::Search::kOneBoxGet, DirectorySite::Results::kStraight,
                         DirectorySite::Matches::kTitleOnly);
  DirectorySite hidden(DirectorySite::Search::kOneBoxGet, DirectorySite::Results::kDirectoryPage);
  hidden.SetListed(false);
  const VerifyRun run = VerifyAll({TargetOf(by_title), TargetOf(hidden)});
  ASSERT_EQ(run.done, 1);
  EXPECT_TRUE(run.found[0].starts_with("listed on the results")) << run.found[0];
  EXPECT_EQ(run.found[1], "not found");
  const std::vector<std::string> both = {DirectorySite::SiteAddress(), DirectorySite::SiteTitle()};
  EXPECT_EQ(by_title.Queries(), both);
  EXPECT_EQ(hidden.Queries(), both);
  ExpectOnlyTheQuerySent(by_title);
  ExpectOnlyTheQuerySent(hidden);
}

// A listing page the user gave is read alone; a listing that goes is lost.
TEST(ListingVerification, AListingThatGoesIsLost) {
  DirectorySite searched(DirectorySite::Search::kTwoBoxes, DirectorySite::Results::kStraight);
  DirectorySite given(DirectorySite::Search::kNone, DirectorySite::Results::kStraight);
  const std::vector<ListingTarget> targets = {TargetOf(searched),
                                              TargetOf(given, given.ListingPage())};
  const VerifyRun first = VerifyAll(targets);
  ASSERT_EQ(first.done, 1);
  EXPECT_TRUE(first.found[0].starts_with("listed on the results")) << first.found[0];
  EXPECT_EQ(first.found[1], "listed on the listing page (ugc) at " + given.ListingPage());
  EXPECT_EQ(given.Requests().size(), 1u);  // the page given, nothing else

  searched.SetListed(false);
  given.SetListed(false);
  std::vector<ListingState> before, now;
  ListingVerification verification(
      targets, Options(),
      [&](std::size_t, const ListingFound& found) { now.push_back(found.state); }, nullptr);
  verification.Start();
  ASSERT_TRUE(WaitUntil([&] { return !verification.Running(); }, 30));
  ASSERT_EQ(now.size(), 2u);
  const ListingState listed{ListingKind::kListed, ListingPlace::kResults, ""};
  for (const ListingState& state : now) {
    EXPECT_EQ(state.kind, ListingKind::kNotFound);
    EXPECT_EQ(AfterVerification(listed, state).kind, ListingKind::kLost);
  }
}

TEST(ListingVerification, ARefusalOrAChallengeIsBlocked) {
  struct Case {
    std::string status;
    bool challenge;
    std::string found;
  };
  const Case cases[] = {
      {"403 Forbidden", true, "blocked: error 403: Forbidden"},
      {"429 Too Many Requests", false, "blocked: error 429: Too Many Requests"},
      {"401 Unauthorized", false, "blocked: error 401: Unauthorized"},
      {"200 OK", true, "blocked: a challenge page"},
  };
  std::vector<std::unique_ptr<DirectorySite>> sites;
  std::vector<ListingTarget> targets;
  for (const Case& c : cases) {
    sites.push_back(std::make_unique<DirectorySite>(DirectorySite::Search::kOneBoxGet,
                                                    DirectorySite::Results::kStraight));
    sites.back()->Block(c.status, c.challenge);
    targets.push_back(TargetOf(*sites.back()));
  }
  // A challenge on the way to the listing page the user gave, too.
  targets.push_back(TargetOf(*sites[0], sites[0]->ListingPage()));
  // A page that looks like the directory's, but whose server says it is a
  // challenge.
  LocalHttpServer said;
  said.Serve("/", "<form action=/find><input name=q></form>", "text/html",
             "cf-mitigated: challenge\r\n");
  targets.push_back(TargetAt(said.Url("/")));
  // A challenge in front of the directory's page of the site.
  LocalHttpServer walled;
  walled.Serve("/", "<form action=/find><input name=q></form>");
  walled.Serve("/find", "<a href=/detail/17>Bluefinch Pottery</a>");
  walled.Serve("/detail/17", ScriptPage(walled, "challenge_403.html"));
  targets.push_back(TargetAt(walled.Url("/")));
  const VerifyRun run = VerifyAll(targets);
  ASSERT_EQ(run.done, 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(run.found[i], cases[i].found);
  EXPECT_EQ(run.found[4], "blocked: error 403: Forbidden");
  EXPECT_EQ(run.found[5], "blocked: a challenge page");
  EXPECT_EQ(run.found[6], "blocked: a challenge page");
  EXPECT_EQ(said.Hits("/find"), 0);
}

// Each hostile answer gets a state within the time limits and holds up
// nothing: the real directory after them is verified as soon as its turn
// comes.
TEST(ListingVerification, HostileAnswersGetAStateWithinTheTimeLimits) {
  HostileServer silent(HostileServer::Kind::kSilent);
  HostileServer huge(HostileServer::Kind::kHugeBody);
  HostileServer bomb(HostileServer::Kind::kGzipBomb);
  LocalHttpServer loop;
  loop.Redirect("/", "/again");
  loop.Redirect("/again", "/");
  LocalHttpServer slow;
  slow.Serve("/", testing::SlowToParsePages()[0]);
  // A search whose results hold 100,000 links on the directory.
  LocalHttpServer crowded;
  crowded.Serve("/", "<form action=/find><input name=q></form>");
  std::string links = "<h1>Results</h1>";
  for (int i = 0; i < 100000; ++i) {
    links += "<a href=\"/link/" + std::to_string(i) + "\">www.bluefinch-pottery.example</a>\n";
  }
  crowded.Serve("/find", links);
  DirectorySite real(DirectorySite::Search::kOneBoxGet, DirectorySite::Results::kStraight);

  const VerifyRun run = VerifyAll(
      {TargetAt(silent.Url()), TargetAt(huge.Url()), TargetAt(bomb.Url()), TargetAt(loop.Url("/")),
       TargetAt(slow.Url("/")), TargetAt(crowded.Url("/")), TargetOf(real)},
      Options(3000));
  ASSERT_EQ(run.done, 1);
  EXPECT_EQ(run.found[0], "no answer: time limit");
  // The first mebibyte is read: it holds no search.
  EXPECT_EQ(run.found[1], "no search");
  EXPECT_EQ(run.found[2], "no search");
  EXPECT_EQ(run.found[3], "no answer: redirect loop");
  EXPECT_EQ(run.found[4], "no answer: time limit");
  // Five of the links are asked, once: five in all for the directory.
  EXPECT_EQ(run.found[5], "not found");
  EXPECT_EQ(crowded.Hits("/find"), 2);
  EXPECT_EQ(crowded.Hits("/link/4"), 1);
  EXPECT_EQ(crowded.Hits("/link/5"), 0);
  EXPECT_TRUE(run.found[6].starts_with("listed on the results")) << run.found[6];
  EXPECT_LT(run.took, std::chrono::milliseconds(3000 + 3000));
  EXPECT_LT(huge.BytesSent(), 64u << 20);
  EXPECT_LT(bomb.BytesSent(), 64u << 20);
  EXPECT_EQ(StillGoingOn(), "");
}

TEST(ListingVerification, StopOrTheVerificationGoingEndsEveryRequestAndReader) {
  LocalHttpServer slow;
  slow.Serve("/", testing::SlowToParsePages()[1]);
  HostileServer silent(HostileServer::Kind::kSilent);
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "Stop" : "the verification deleted");
    const int asked = slow.Answered("/");
    int reported = 0, done = 0;
    auto verification = std::make_unique<ListingVerification>(
        std::vector<ListingTarget>{TargetAt(slow.Url("/")), TargetAt(silent.Url("a")),
                                   TargetAt(silent.Url("b"))},
        Options(), [&](std::size_t, const ListingFound&) { ++reported; }, [&] { ++done; });
    verification->Start();
    ASSERT_TRUE(WaitUntil([&] { return slow.Answered("/") > asked; }, 10));
    RunFor(0.3);
    EXPECT_EQ(ChildProcesses(), 1);  // the page reader, at the slow page
    if (stop) {
      verification->Stop();
      EXPECT_FALSE(verification->Running());
      verification->Stop();
    } else {
      verification.reset();
    }
    EXPECT_EQ(StillGoingOn(), "");
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(done, stop ? 1 : 0);
  }
}

}  // namespace
}  // namespace quillorn
