#include "checks/check_scheduler.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace quillorn {
namespace {

TEST(CheckScheduler, AServerIsItsHostAndPort) {
  EXPECT_EQ(ServerOf("http://Dir.Example/a"), "dir.example:80");
  EXPECT_EQ(ServerOf("https://dir.example/a"), "dir.example:443");
  EXPECT_EQ(ServerOf("http://127.0.0.1:8080/x"), "127.0.0.1:8080");
  EXPECT_EQ(ServerOf("not an address"), "not an address");
  EXPECT_EQ(ServerOf("http://"), "http://");  // the browser reads no host in it
  EXPECT_EQ(ServerOf("mailto:me@dir.example"), "mailto:me@dir.example");
  EXPECT_EQ(ServerOf("file:///tmp/x"), "file:///tmp/x");
  // The server the browser asks.
  EXPECT_EQ(ServerOf(" http://a.example\\@b.example/ "), "a.example:80");
  EXPECT_EQ(ServerOf("HTTPS://0x7f.1:8443/x"), "127.0.0.1:8443");
}

// Requests finish in a random order; at every step no more than eight run,
// no more than two on a server, and nothing waits while it could start.
TEST(CheckScheduler, EightAtOnceTwoPerServerNoneIdleThatCouldRun) {
  std::vector<std::string> addresses;
  for (int i = 0; i < 300; ++i) {
    // A few busy servers and many with one address each.
    addresses.push_back(i % 3 == 0 ? "http://host" + std::to_string(i % 4) + ".example/" +
                                         std::to_string(i)
                                   : "http://single" + std::to_string(i) + ".example/");
  }
  std::mt19937 random(7);
  CheckScheduler scheduler(addresses);
  std::vector<std::size_t> running;
  std::set<std::size_t> started;
  std::size_t peak = 0;
  while (!scheduler.Done()) {
    for (std::size_t index : scheduler.StartNext()) {
      EXPECT_TRUE(started.insert(index).second) << "started twice: " << index;
      running.push_back(index);
    }
    std::map<std::string, std::size_t> per_server;
    for (std::size_t index : running) ++per_server[ServerOf(addresses[index])];
    for (const auto& [server, count] : per_server) ASSERT_LE(count, 2u) << server;
    ASSERT_LE(running.size(), 8u);
    ASSERT_EQ(scheduler.Running(), running.size());
    peak = std::max(peak, running.size());
    if (running.size() < 8 && started.size() < addresses.size()) {
      // What waits is on a full server.
      for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (!started.count(i)) {
          ASSERT_EQ(per_server[ServerOf(addresses[i])], 2u) << i;
        }
      }
    }
    ASSERT_FALSE(running.empty());
    const std::size_t pick = random() % running.size();
    scheduler.Finished(running[pick]);
    running.erase(running.begin() + static_cast<long>(pick));
  }
  EXPECT_EQ(started.size(), addresses.size());
  EXPECT_EQ(scheduler.FinishedCount(), addresses.size());
  EXPECT_EQ(peak, 8u);
}

TEST(CheckScheduler, OneServerGetsTwoAndStopStartsNothingMore) {
  std::vector<std::string> addresses(10, "http://127.0.0.1:9/");
  CheckScheduler scheduler(addresses);
  EXPECT_EQ(scheduler.StartNext(), (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(scheduler.StartNext().empty());
  scheduler.Finished(1);
  EXPECT_EQ(scheduler.StartNext(), (std::vector<std::size_t>{2}));
  scheduler.Stop();
  scheduler.Finished(0);
  EXPECT_TRUE(scheduler.StartNext().empty());
  EXPECT_FALSE(scheduler.Done());  // one still runs
  scheduler.Finished(2);
  EXPECT_TRUE(scheduler.Done());

  CheckScheduler empty({});
  EXPECT_TRUE(empty.Done());
}

}  // namespace
}  // namespace quillorn
