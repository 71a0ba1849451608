// SecretServiceStore where no keyring can do what is asked. The process's one
// session bus is set up in main() for the state --keyring= names:
//   absent     a bus with no Secret Service on it
//   nobus      no bus at all at the session bus address
//   locked     GNOME Keyring with its login keyring locked; nothing can
//              unlock it, as each unlock prompt is dismissed
//   uncreated  GNOME Keyring with no keyring at all; the prompt to make one is
//              dismissed
// The tests of the other states skip.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "profiles/secret_service_store.h"
#include "support/test_keyring.h"

namespace quillorn {
namespace {

using testing::AnsweredCalls;
using testing::KeyringState;
using testing::TestKeyring;

std::string state_name = "absent";
TestKeyring* keyring = nullptr;

constexpr char kPassword[] = "Xq7-never-shown";
constexpr char kFolder[] = "/srv/quillorn";

// Well under the test's time limit: "no keyring" must not keep the user
// waiting.
constexpr auto kQuickly = std::chrono::seconds(5);

class NoKeyringTest : public ::testing::Test {
 protected:
  explicit NoKeyringTest(const char* state) : state_(state) {}
  void SetUp() override {
    if (state_name != state_) GTEST_SKIP() << "runs with --keyring=" << state_;
  }
  void TearDown() override {
    if (IsSkipped()) return;
    calls_.Lookup(store_, "later");
    EXPECT_EQ(calls_.Faults(), "");
  }

  // Each call answers kNoKeyring, quickly, with a reason that does not hold
  // the password.
  void ExpectNoKeyring(const std::string& name, const char* when) {
    const AnsweredCalls::Answer answers[] = {
        calls_.Store(store_, name, kPassword),
        calls_.Lookup(store_, name),
        calls_.Clear(store_, name),
    };
    const char* calls[] = {"store", "lookup", "clear"};
    for (int i = 0; i < 3; ++i) {
      const AnsweredCalls::Answer& a = answers[i];
      ASSERT_TRUE(a.answered) << calls[i] << ", " << when;
      EXPECT_EQ(a.result.answer, KeyringAnswer::kNoKeyring) << calls[i] << ", " << when;
      EXPECT_LT(a.waited, kQuickly) << calls[i] << ", " << when;
      EXPECT_FALSE(a.result.reason.empty()) << calls[i] << ", " << when;
      EXPECT_EQ(a.result.reason.find(kPassword), std::string::npos) << calls[i] << ", " << when;
      EXPECT_FALSE(a.password.has_value()) << calls[i] << ", " << when;
    }
  }

  const char* state_;
  SecretServiceStore store_{kFolder};
  AnsweredCalls calls_{std::chrono::seconds(30)};
};

struct NoServiceTest : NoKeyringTest {
  NoServiceTest() : NoKeyringTest("absent") {}
};
struct NoBusTest : NoKeyringTest {
  NoBusTest() : NoKeyringTest("nobus") {}
};
struct LockedKeyringTest : NoKeyringTest {
  LockedKeyringTest() : NoKeyringTest("locked") {}
};
struct UncreatedKeyringTest : NoKeyringTest {
  UncreatedKeyringTest() : NoKeyringTest("uncreated") {}
};

TEST_F(NoServiceTest, EveryCallAnswersNoKeyring) {
  ExpectNoKeyring("Any", "with no service");
  const std::string no_service = calls_.Lookup(store_, "Any").result.reason;

  keyring->OfferBrokenService();
  ExpectNoKeyring("Any", "with a service that cannot start");
  EXPECT_NE(calls_.Lookup(store_, "Any").result.reason, no_service)
      << "the two cases tell the user different things";
}

TEST_F(NoBusTest, EveryCallAnswersNoKeyring) { ExpectNoKeyring("Any", "with no bus"); }

TEST_F(LockedKeyringTest, AnItemInItAnswersNoKeyring) {
  const std::string before = keyring->DaemonLog();
  ExpectNoKeyring("Kept", "with the item in the locked keyring");
  ASSERT_EQ(keyring->SearchFromOutside("Kept").size(), 1u) << "the item is still there";
  // The keyring did open an unlock prompt (and, with no prompter, gave up).
  EXPECT_NE(keyring->DaemonLog().substr(before.size()).find("prompt"), std::string::npos);

  // An earlier version's item (without a folder) there cannot be read
  // either: it is not taken for none, and it stays.
  const AnsweredCalls::Answer earlier = calls_.Lookup(store_, "Earlier");
  EXPECT_EQ(earlier.result.answer, KeyringAnswer::kNoKeyring) << earlier.result.reason;
  EXPECT_FALSE(earlier.password.has_value());
  EXPECT_EQ(keyring->SearchFromOutside("Earlier").size(), 1u);

  // A locked keyring still tells that it holds no item for a name; storing
  // one needs it unlocked.
  const AnsweredCalls::Answer found = calls_.Lookup(store_, "Not kept");
  EXPECT_EQ(found.result.answer, KeyringAnswer::kDone) << found.result.reason;
  EXPECT_FALSE(found.password.has_value());
  EXPECT_EQ(calls_.Clear(store_, "Not kept").result.answer, KeyringAnswer::kDone);
  EXPECT_EQ(calls_.Store(store_, "Not kept", kPassword).result.answer, KeyringAnswer::kNoKeyring);
}

TEST_F(UncreatedKeyringTest, StoringAnswersNoKeyring) {
  const AnsweredCalls::Answer stored = calls_.Store(store_, "Any", kPassword);
  ASSERT_TRUE(stored.answered);
  EXPECT_EQ(stored.result.answer, KeyringAnswer::kNoKeyring) << stored.result.reason;
  EXPECT_EQ(stored.result.reason.find(kPassword), std::string::npos);
  // Nothing is kept, so there is nothing to find or clear.
  const AnsweredCalls::Answer found = calls_.Lookup(store_, "Any");
  EXPECT_EQ(found.result.answer, KeyringAnswer::kDone) << found.result.reason;
  EXPECT_FALSE(found.password.has_value());
  EXPECT_EQ(calls_.Clear(store_, "Any").result.answer, KeyringAnswer::kDone);
}

}  // namespace
}  // namespace quillorn

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--keyring=", 10) == 0) quillorn::state_name = argv[i] + 10;
  }
  using quillorn::testing::KeyringState;
  using quillorn::testing::TestKeyring;
  std::unique_ptr<quillorn::testing::TempFolder> nowhere;
  std::unique_ptr<TestKeyring> keyring;
  if (quillorn::state_name == "nobus") {
    nowhere = std::make_unique<quillorn::testing::TempFolder>();
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (*nowhere / "no-bus").string()).c_str(), 1);
  } else if (quillorn::state_name == "absent") {
    keyring = std::make_unique<TestKeyring>(KeyringState::kAbsent);
  } else if (quillorn::state_name == "uncreated") {
    keyring = std::make_unique<TestKeyring>(KeyringState::kUncreated);
  } else if (quillorn::state_name == "locked") {
    keyring = std::make_unique<TestKeyring>(KeyringState::kUnlocked);
    // The item as the program writes it, and one as an earlier version
    // wrote it, put there before the keyring locks.
    const std::vector<std::string> earlier = {"xdg:schema", "org.quillorn.Quillorn.ProfilePassword",
                                              "application", "org.quillorn.Quillorn"};
    std::vector<std::string> kept = earlier;
    kept.insert(kept.end(), {"profile", "Kept", "folder", quillorn::kFolder});
    std::vector<std::string> earlier_item = earlier;
    earlier_item.insert(earlier_item.end(), {"profile", "Earlier"});
    if (!keyring->StoreFromOutside(kept, "Quillorn password for profile \u201cKept\u201d",
                                   "kept") ||
        !keyring->StoreFromOutside(
            earlier_item, "Quillorn password for profile \u201cEarlier\u201d", "earlier")) {
      std::fprintf(stderr, "cannot store the items to lock away\n");
      return 1;
    }
    keyring->Lock();
  } else {
    std::fprintf(stderr, "--keyring=absent|nobus|locked|uncreated\n");
    return 2;
  }
  quillorn::keyring = keyring.get();
  const int result = RUN_ALL_TESTS();
  quillorn::keyring = nullptr;
  return result;
}
