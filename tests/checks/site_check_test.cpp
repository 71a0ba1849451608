// The check against real servers on 127.0.0.1 (and `localhost`, another site),
// among them servers that misbehave on purpose.
#include "checks/site_check.h"

#include <arpa/inet.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "support/hostile_server.h"
#include "support/local_http_server.h"
#include "support/main_loop.h"
#include "support/process_usage.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using testing::ChildProcesses;
using testing::HostileServer;
using testing::LocalHttpServer;
using testing::RunFor;
using testing::StillGoingOn;
using testing::WaitUntil;

constexpr char kForm[] = "<html><body><form><input name=title><input name=url></form>";

// The options of a check, with the page reader as built.
SiteCheckOptions Options(unsigned time_limit_ms = 20000) {
  SiteCheckOptions options;
  options.time_limit_ms = time_limit_ms;
  options.page_reader = QUILLORN_PAGE_READER;
  return options;
}

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

struct CheckRun {
  std::map<std::string, std::string> verdicts;  // address -> "word: detail"
  std::chrono::milliseconds took{};
  bool done = false;
};

CheckRun CheckAll(const std::vector<std::string>& addresses, SiteCheckOptions options = Options()) {
  CheckRun run;
  GMainLoop* loop = g_main_loop_new(nullptr, false);
  const auto start = std::chrono::steady_clock::now();
  SiteCheck check(
      addresses, options,
      [&](std::size_t index, const Verdict& verdict) {
        run.verdicts[addresses[index]] = VerdictWord(verdict) + ": " + verdict.detail;
      },
      [&] {
        run.done = true;
        g_main_loop_quit(loop);
      });
  check.Start();
  if (!run.done) g_main_loop_run(loop);
  run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  g_main_loop_unref(loop);
  return run;
}

TEST(SiteCheck, EachVerdictFromARealServer) {
  LocalHttpServer server;
  server.Serve("/form", kForm);
  server.Serve("/plain", "<p>Thanks for visiting</p>");
  server.Serve("/pdf", "%PDF-1.4", "application/pdf");
  server.Serve("/gone", "gone", "text/html", "", "404 Not Found");
  server.Redirect("/moved", server.LocalhostUrl("/form"));
  server.Redirect("/here", "/form");
  server.Redirect("/loop1", "/loop2");
  server.Redirect("/loop2", "/loop1");
  server.Redirect("/file", "file:///etc/passwd");
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "<b></b>";
  server.Serve("/many", "<form>" + many + "<textarea name=description></textarea></form>");
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";

  const CheckRun run = CheckAll({server.Url("/form"), server.Url("/plain"), server.Url("/pdf"),
                                 server.Url("/gone"), server.Url("/moved"), server.Url("/here"),
                                 server.Url("/loop1"), server.Url("/file"), server.Url("/many"),
                                 refused, "ftp://127.0.0.1/", "http://no-such-name.invalid/"});
  ASSERT_TRUE(run.done);
  const std::map<std::string, std::string> expected = {
      {server.Url("/form"), "answers: "},
      {server.Url("/plain"), "no form: no field to fill"},
      {server.Url("/pdf"), "no form: not a web page (application/pdf)"},
      {server.Url("/gone"), "error 404: Not Found"},
      {server.Url("/moved"), "moved to another site: " + server.LocalhostUrl("/form")},
      {server.Url("/here"), "answers: "},
      {server.Url("/loop1"), "no answer: redirect loop"},
      {server.Url("/file"), "moved to another site: file:///etc/passwd (not followed)"},
      {server.Url("/many"), "answers: "},
      {refused, "no answer: connection refused"},
      {"ftp://127.0.0.1/", "no answer: not a web address"},
      {"http://no-such-name.invalid/", "no answer: name not found"},
  };
  EXPECT_EQ(run.verdicts, expected);
  // Ten redirects are followed, then it is a loop.
  EXPECT_EQ(server.Hits("/loop1") + server.Hits("/loop2"), 11);
}

// The check asks what the browser would load for the address: around it no
// space, a backslash for a slash, a stray '%' kept as it is.
TEST(SiteCheck, AsksWhatTheBrowserLoads) {
  LocalHttpServer server;
  server.Serve("/form", kForm);
  server.Serve("/add%zz", kForm);
  server.Serve("/@127.0.0.1/form", kForm);
  const std::string port = std::to_string(server.port());
  const std::vector<std::string> addresses = {
      " " + server.Url("/form"),
      server.Url("/form") + " ",
      server.Url("/add%zz"),
      "http://127.0.0.1:" + port + "\\form",
      // Before the '@' is the host the browser asks, not a user name.
      "http://localhost:" + port + "\\@127.0.0.1/form",
  };
  const CheckRun run = CheckAll(addresses);
  ASSERT_TRUE(run.done);
  for (const std::string& address : addresses) {
    EXPECT_EQ(run.verdicts.at(address), "answers: ") << address;
  }
  EXPECT_EQ(server.Hits("/form"), 3);
  EXPECT_EQ(server.Hits("/add%zz"), 1);
  EXPECT_EQ(server.Hits("/@127.0.0.1/form"), 1);
}

TEST(SiteCheck, HostileServersEndWithinTheTimeLimit) {
  testing::TempFolder scratch;
  HostileServer silent(HostileServer::Kind::kSilent);
  HostileServer slow(HostileServer::Kind::kByteASecond);
  HostileServer huge(HostileServer::Kind::kHugeBody);
  HostileServer bomb(HostileServer::Kind::kGzipBomb);
  HostileServer tls(HostileServer::Kind::kBadTls, scratch.path());

  const CheckRun run =
      CheckAll({silent.Url(), slow.Url(), huge.Url(), bomb.Url(), tls.Url()}, Options(3000));
  ASSERT_TRUE(run.done);
  EXPECT_EQ(run.verdicts.at(silent.Url()), "no answer: time limit");
  EXPECT_EQ(run.verdicts.at(slow.Url()), "no answer: time limit");
  // The first mebibyte is read and found to hold no form; the rest never is.
  EXPECT_EQ(run.verdicts.at(huge.Url()), "no form: no field to fill");
  EXPECT_EQ(run.verdicts.at(bomb.Url()), "no form: no field to fill");
  EXPECT_TRUE(run.verdicts.at(tls.Url()).starts_with("no answer: TLS failure"))
      << run.verdicts.at(tls.Url());
  EXPECT_LT(run.took, std::chrono::milliseconds(3000 + 2000));
  EXPECT_LT(huge.BytesSent(), 64u << 20);
  EXPECT_LT(bomb.BytesSent(), 64u << 20);
}

// A page the parser would take minutes over ends at the time limit like a
// silent server, and frees its place for the next address of its server.
TEST(SiteCheck, PagesSlowToParseEndAtTheTimeLimit) {
  LocalHttpServer server;
  const std::vector<std::string> pages = testing::SlowToParsePages();
  server.Serve("/attributes", pages[0]);
  server.Serve("/unclosed", pages[1]);
  server.Serve("/form", kForm);

  // The program's own time limit: a page holds its place while it may parse,
  // far less than the address's whole time.
  const CheckRun run = CheckAll(
      {server.Url("/attributes"), server.Url("/unclosed"), server.Url("/form")}, Options(20000));
  ASSERT_TRUE(run.done);
  const std::map<std::string, std::string> expected = {
      {server.Url("/attributes"), "no answer: time limit"},
      {server.Url("/unclosed"), "no answer: time limit"},
      {server.Url("/form"), "answers: "},
  };
  EXPECT_EQ(run.verdicts, expected);
  // The form waited for one of the two places on its server.
  EXPECT_LT(run.took, std::chrono::milliseconds(2000 + 3000));
  EXPECT_EQ(StillGoingOn(), "");
}

TEST(SiteCheck, StopOrTheCheckGoingEndsAParseUnderWay) {
  LocalHttpServer server;
  server.Serve("/attributes", testing::SlowToParsePages()[0]);
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "Stop" : "the check deleted");
    const int asked = server.Answered("/attributes");
    bool reported = false;
    auto check = std::make_unique<SiteCheck>(
        std::vector<std::string>{server.Url("/attributes")}, Options(),
        [&](std::size_t, const Verdict&) { reported = true; }, nullptr);
    check->Start();
    // The whole page is sent, and then read.
    ASSERT_TRUE(WaitUntil([&] { return server.Answered("/attributes") > asked; }, 10));
    RunFor(0.3);
    EXPECT_EQ(ChildProcesses(), 1);  // the page reader
    if (stop) {
      check->Stop();
    } else {
      check.reset();
    }
    EXPECT_EQ(StillGoingOn(), "");
    EXPECT_FALSE(reported);
  }
}

// A page reader that cannot start or fails says so; the page is not taken
// for one without a form.
TEST(SiteCheck, APageReaderThatFailsIsNoAnswer) {
  LocalHttpServer server;
  server.Serve("/form", kForm);
  const struct {
    const char* reader;
    const char* verdict;
  } cases[] = {
      {"/nonexistent/quillorn-page-reader", "no answer: Failed to"},
      {"/bin/false", "no answer: the page could not be read"},
  };
  for (const auto& c : cases) {
    SiteCheckOptions options = Options();
    options.page_reader = c.reader;
    const CheckRun run = CheckAll({server.Url("/form")}, options);
    ASSERT_TRUE(run.done);
    EXPECT_TRUE(run.verdicts.at(server.Url("/form")).starts_with(c.verdict))
        << run.verdicts.at(server.Url("/form"));
  }
}

// The limits hold against a server that counts what it is asked at once.
TEST(SiteCheck, StopEndsEveryRequestAndKeepsWhatWasFound) {
  LocalHttpServer server;
  server.Serve("/form", kForm);
  HostileServer silent(HostileServer::Kind::kSilent);
  std::vector<std::string> addresses = {server.Url("/form")};
  for (int i = 0; i < 20; ++i) addresses.push_back(silent.Url(std::to_string(i)));

  GMainLoop* loop = g_main_loop_new(nullptr, false);
  std::vector<std::string> found;
  bool done = false;
  SiteCheck check(
      addresses, Options(),
      [&](std::size_t index, const Verdict& verdict) {
        found.push_back(addresses[index] + " " + VerdictWord(verdict));
        g_main_loop_quit(loop);
      },
      [&] { done = true; });
  check.Start();
  g_main_loop_run(loop);                       // until the form's verdict
  EXPECT_EQ(check.Scheduler().Running(), 2u);  // two on the silent server
  check.Stop();
  EXPECT_TRUE(done);
  EXPECT_FALSE(check.Running());
  // Nothing more is reported once stopped, however long the loop runs.
  g_timeout_add(
      300,
      [](gpointer data) {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop);
  g_main_loop_run(loop);
  EXPECT_EQ(found, std::vector<std::string>{server.Url("/form") + " answers"});
  g_main_loop_unref(loop);
}

}  // namespace
}  // namespace quillorn
