// The profiles' passwords over a keyring that answers when the test says:
// what is held for this run when no keyring answers, moving a password out of
// a file written by an earlier version (keyring first, file second), and
// choosing a profile.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <deque>
#include <map>
#include <string>

#include "profiles/password_migration.h"
#include "profiles/profile_choice.h"
#include "profiles/profile_file.h"
#include "profiles/profile_format.h"
#include "profiles/profile_passwords.h"
#include "support/temp_folder.h"

namespace quillorn {
namespace {

using ::quillorn::testing::ReadFile;
using ::quillorn::testing::TempFolder;
using ::quillorn::testing::WriteFile;

// A keyring whose calls wait until the test answers them, oldest first.
class FakeKeyring final : public PasswordStore {
 public:
  // One waiting request. Lookups hand over a password while stores and clears report only a
  // result, so Store and Clear wrap their callback in a Found that drops the second argument. That
  // lets Answer treat the three kinds alike.
  struct Call {
    std::string what;  // "store", "lookup" or "clear"
    std::string name;
    std::string password;
    Found answer;
  };

  void Store(const std::string& name, const std::string& password, Done done) override {
    calls.push_back({"store", name, password, [done](auto& r, auto) { done(r); }});
  }
  void Lookup(const std::string& name, Found found) override {
    calls.push_back({"lookup", name, {}, std::move(found)});
  }
  void Clear(const std::string& name, Done done) override {
    calls.push_back({"clear", name, {}, [done](auto& r, auto) { done(r); }});
  }

  // Answers the oldest call; kDone does what it asked to `items`.
  void Answer(KeyringAnswer answer = KeyringAnswer::kDone) {
    ASSERT_FALSE(calls.empty()) << "no call to answer";
    // The call leaves the queue before its callback runs, because the callback may ask the keyring
    // again. Forget does so: the answer to its lookup queues the removal, which the next Answer
    // then takes.
    Call call = std::move(calls.front());
    calls.pop_front();
    std::optional<std::string> found;
    // Any answer but kDone leaves `items` as they were and passes on a reason text.
    if (answer == KeyringAnswer::kDone) {
      if (call.what == "store") items[call.name] = call.password;
      if (call.what == "clear") items.erase(call.name);
      // Looking up a name that has no item is still kDone, just without a password.
      if (call.what == "lookup" && items.count(call.name)) found = items[call.name];
    }
    call.answer({answer, answer == KeyringAnswer::kDone ? "" : "the keyring said no"}, found);
  }
  // Gives "" when nothing waits, so a test that expects a call fails on the comparison and does
  // not read an empty queue.
  std::string Next() const { return calls.empty() ? "" : calls.front().what; }

  std::map<std::string, std::string> items;
  std::deque<Call> calls;
};

struct PasswordsTest : ::testing::Test {
  PasswordsTest() { NewKeyring(); }
  // The passwords over a new, empty keyring.
  void NewKeyring() {
    auto fake = std::make_unique<FakeKeyring>();
    // The pointer has to be taken before the move below, which leaves `fake` null. The test does
    // not own the keyring through it, and each NewKeyring sets it anew together with the passwords
    // object.
    keyring = fake.get();
    state.Passwords = std::make_shared<ProfilePasswords>(std::move(fake));
  }
  ProfilePasswords& passwords() { return *state.Passwords; }
  // What Find answers now, when the keyring (if asked) answers `answer`.
  std::optional<std::string> Found(const std::string& name,
                                   KeyringAnswer answer = KeyringAnswer::kDone) {
    std::optional<std::string> result;
    // Find may call back at once, with a password held for this run, or only when the keyring
    // answers. The flag tells the two apart, since answering with no call waiting would be a
    // failure. The captured locals stay valid because Answer runs the callback before it returns.
    bool answered = false;
    passwords().Find(name, [&](const KeyringResult&, std::optional<std::string> p) {
      answered = true;
      result = std::move(p);
    });
    if (!answered) keyring->Answer(answer);
    EXPECT_TRUE(answered);
    return result;
  }

  ProfileState state;
  FakeKeyring* keyring = nullptr;
};

TEST_F(PasswordsTest, WithoutAKeyringAPasswordIsHeldForThisRunOnly) {
  KeyringAnswer kept{};
  // Keep passes the keyring's own answer on, so the caller learns that there was no keyring even
  // though the password is being held.
  passwords().Keep("Shop", "pw-1", [&](const KeyringResult& r) { kept = r.answer; });
  keyring->Answer(KeyringAnswer::kNoKeyring);
  EXPECT_EQ(kept, KeyringAnswer::kNoKeyring);
  EXPECT_TRUE(passwords().HeldForThisRunOnly("Shop"));
  EXPECT_TRUE(Found("Shop") == "pw-1");  // answered without asking the keyring
  // An empty queue shows that Find did not ask the keyring at all.
  EXPECT_TRUE(keyring->calls.empty());

  // Kept once a keyring answers: no longer held here.
  passwords().Keep("Shop", "pw-2", [](const KeyringResult&) {});
  keyring->Answer();
  EXPECT_FALSE(passwords().HeldForThisRunOnly("Shop"));
  EXPECT_TRUE(keyring->items["Shop"] == "pw-2");
  EXPECT_TRUE(Found("Shop") == "pw-2");

  // An empty password removes the one kept; a refusal changes nothing.
  passwords().Keep("Shop", "", [](const KeyringResult&) {});
  // Keep turns an empty password into a "clear" call instead of storing an empty item.
  EXPECT_EQ(keyring->Next(), "clear");
  keyring->Answer(KeyringAnswer::kRefused);
  EXPECT_TRUE(keyring->items["Shop"] == "pw-2");
  // The item is still in the keyring, but a lookup that is refused or finds no keyring gives no
  // password.
  EXPECT_FALSE(Found("Shop", KeyringAnswer::kRefused).has_value());
  EXPECT_FALSE(Found("Shop", KeyringAnswer::kNoKeyring).has_value());
}

TEST_F(PasswordsTest, ForgetRemovesThePasswordAndGivesItBack) {
  keyring->items["Shop"] = "pw-1";
  keyring->items["Other"] = "pw-2";
  std::optional<std::string> removed;
  KeyringAnswer answer{};
  // Forget makes two calls, a lookup to have the password to give back and then the removal, so
  // each round with a working keyring needs two answers.
  auto forget = [&](const std::string& name) {
    passwords().Forget(name, [&](const KeyringResult& r, std::optional<std::string> p) {
      answer = r.answer;
      removed = std::move(p);
    });
  };

  forget("Shop");
  keyring->Answer();                         // the lookup
  keyring->Answer(KeyringAnswer::kRefused);  // the removal
  EXPECT_EQ(answer, KeyringAnswer::kRefused);
  // The lookup did find "pw-1", but it is not given back because the removal failed and the item
  // is still there.
  EXPECT_FALSE(removed.has_value());
  EXPECT_EQ(keyring->items.count("Shop"), 1u);

  forget("Shop");
  keyring->Answer();
  keyring->Answer();
  EXPECT_EQ(answer, KeyringAnswer::kDone);
  EXPECT_TRUE(removed == "pw-1");
  EXPECT_EQ(keyring->items.count("Shop"), 0u);
  EXPECT_EQ(keyring->items.count("Other"), 1u);

  // Without a keyring, what was held for this run goes.
  passwords().Keep("Held", "pw-3", [](const KeyringResult&) {});
  keyring->Answer(KeyringAnswer::kNoKeyring);
  forget("Held");
  // A single kNoKeyring answer finishes this Forget; no second call has to be answered before the
  // held password comes back.
  keyring->Answer(KeyringAnswer::kNoKeyring);
  EXPECT_TRUE(removed == "pw-3");
  EXPECT_FALSE(passwords().HeldForThisRunOnly("Held"));
}

// An earlier version's file: seven fields, a category and a password.
const SiteProfile kShop{"Shop", "http://shop.example/", "Things\r\nand more",       "shop",
                        "Ann",  "ann@shop.example",     "http://shop.example/links"};

std::string EarlierFile(const std::string& password) {
  // The category is needed to get the choice values written at all. Without it the file would hold
  // just the seven fields of kShop, none of them empty, and there would be no empty group to
  // replace.
  std::string bytes = FormatProfileFile(kShop, {"travel", "", ""});
  const std::string empty_tenth = "\"{\"\r\n\"\"\r\n\"}\"\r\n";
  // AffOption is empty too and comes just before the password, so the search runs from the end to
  // hit the tenth value and not the ninth. The password goes in as it is, inner quotes included.
  bytes.replace(bytes.rfind(empty_tenth), empty_tenth.size(),
                "\"{\"\r\n\"" + password + "\"\r\n\"}\"\r\n");
  return bytes;
}

TEST_F(PasswordsTest, APasswordMovesFromTheFileOnlyOnceTheKeyringKeepsIt) {
  // What happens to the file between the keyring being asked and its answer.
  enum class Then { kNothing, kFileChanged, kRewriteFails };
  struct Case {
    const char* what;
    KeyringAnswer keyring;
    Then then;
    bool file_without_password;  // else as it was (or as changed)
    bool held_for_this_run;
  } cases[] = {
      {"kept, then rewritten", KeyringAnswer::kDone, Then::kNothing, true, false},
      {"no keyring", KeyringAnswer::kNoKeyring, Then::kNothing, false, true},
      {"refused", KeyringAnswer::kRefused, Then::kNothing, false, false},
      {"the file changed meanwhile", KeyringAnswer::kDone, Then::kFileChanged, false, false},
      {"the rewrite fails", KeyringAnswer::kDone, Then::kRewriteFails, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string earlier = EarlierFile("pa\"ss word");
    // The file name differs from the Title "Shop" inside it, which shows further down that the
    // keyring item goes by the file name.
    WriteFile(folder / "Shop copy.txt", earlier);
    // A new keyring for each case, so that no item or held password carries over from the case
    // before.
    NewKeyring();
    const RawProfileValues raw = ReadProfileFile(folder.path(), "Shop copy");
    ASSERT_TRUE(PasswordInFile(raw) == "pa\"ss word");

    std::optional<PasswordMove> move;
    MovePasswordToKeyring(folder.path(), "Shop copy", raw, passwords(),
                          [&](const PasswordMove& m) { move = m; });
    // The keyring is asked first; until it answers the file is untouched.
    ASSERT_EQ(keyring->Next(), "store");
    EXPECT_EQ(keyring->calls.front().name, "Shop copy");
    EXPECT_EQ(ReadFile(folder / "Shop copy.txt"), earlier);

    std::string changed = FormatProfileFile(kShop, {"business", "", ""});
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Without this the rewrite that runs into the size limit would end the whole test process by
    // SIGXFSZ; ignored, the write returns an error.
    auto saved_signal = std::signal(SIGXFSZ, SIG_IGN);
    if (c.then == Then::kFileChanged) WriteFile(folder / "Shop copy.txt", changed);
    if (c.then == Then::kRewriteFails) {
      // Only the soft limit drops to 16 bytes. The hard limit stays, so the saved value can be put
      // back in this same process.
      rlimit tiny{16, saved.rlim_max};
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    }
    // The callback runs inside this call, so any rewrite of the file happens while the small limit
    // is in force. The limit and the signal handling are restored right after, before anything
    // else is written.
    keyring->Answer(c.keyring);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_signal);

    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->keyring.answer, c.keyring);
    EXPECT_EQ(move->file_changed, c.then == Then::kFileChanged);
    // One check for two outcomes: no rewrite was tried, or it was tried and failed. Either way the
    // file did not lose its password through the move.
    EXPECT_EQ(move->rewritten.has_value() && move->rewritten->ok, c.file_without_password);
    const std::string now = ReadFile(folder / "Shop copy.txt");
    if (c.file_without_password) {
      EXPECT_EQ(now, FormatProfileFile(kShop, {"travel", "", ""}));
    } else {
      // A file that changed while the keyring was being asked keeps its new content, and with a
      // failed rewrite the old bytes are still complete, password included.
      EXPECT_EQ(now, c.then == Then::kFileChanged ? changed : earlier);
    }
    EXPECT_EQ(passwords().HeldForThisRunOnly("Shop copy"), c.held_for_this_run);
    // Wherever the file no longer holds it, the keyring does.
    if (now.find("pa\"ss") == std::string::npos) {
      EXPECT_TRUE(keyring->items["Shop copy"] == "pa\"ss word");
    }
  }
}

TEST_F(PasswordsTest, AFileWithoutAPasswordHasNothingToMove) {
  TempFolder folder;
  // The file does have the choice values, with the password among them empty, and that counts as
  // no password.
  WriteFile(folder / "Shop.txt", FormatProfileFile(kShop, {"travel", "", ""}));
  bool called = false;
  MovePasswordToKeyring(folder.path(), "Shop", ReadProfileFile(folder.path(), "Shop"), passwords(),
                        [&](const PasswordMove&) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_TRUE(keyring->calls.empty());
}

TEST_F(PasswordsTest, ChoosingAProfileGivesItsPasswordWhenTheKeyringDoes) {
  TempFolder folder;
  WriteFile(folder / "Shop.txt", FormatProfileFile(kShop));
  WriteFile(folder / "Other.txt", FormatProfileFile({"Other", "", "", "", "", "", ""}));
  keyring->items = {{"Shop", "pw-shop"}, {"Other", "pw-other"}};

  ASSERT_TRUE(ChooseProfile(folder.path(), "Shop", state));
  EXPECT_EQ(state.ActiveProfile, kShop);
  EXPECT_TRUE(state.ActiveChoices.Password.empty());  // until the keyring answers
  keyring->Answer();
  EXPECT_TRUE(state.ActiveChoices.Password == "pw-shop");

  // An answer for a choice that another has followed is not used.
  ASSERT_TRUE(ChooseProfile(folder.path(), "Shop", state));
  ASSERT_TRUE(ChooseProfile(folder.path(), "Other", state));
  // Both choices queued a lookup and the oldest is answered first, so this is the answer for
  // "Shop" arriving while "Other" is active. Using it would pair one profile with another's
  // password.
  keyring->Answer();
  EXPECT_TRUE(state.ActiveChoices.Password.empty());
  keyring->Answer();
  EXPECT_TRUE(state.ActiveChoices.Password == "pw-other");

  // A file that gives nothing changes nothing.
  EXPECT_FALSE(ChooseProfile(folder.path(), "Gone", state));
  EXPECT_EQ(state.ActiveProfile.Title, "Other");
  // The failed choice did not ask the keyring for a password.
  EXPECT_TRUE(keyring->calls.empty());
}

TEST_F(PasswordsTest, ChoosingAnEarlierVersionsProfileUsesItsPasswordAndMovesIt) {
  TempFolder folder;
  WriteFile(folder / "Shop.txt", EarlierFile("pw-file"));
  ASSERT_TRUE(ChooseProfile(folder.path(), "Shop", state));
  // The password comes straight from the file, so it is there before the keyring has answered
  // anything.
  EXPECT_TRUE(state.ActiveChoices.Password == "pw-file");
  EXPECT_EQ(state.ActiveChoices.CategoryOption, "travel");
  // The first call is a store and not a lookup, since the file already gave the password.
  ASSERT_EQ(keyring->Next(), "store");
  keyring->Answer();
  // The one answer both keeps the password in the keyring and sets off the rewrite, which leaves
  // the category in place.
  EXPECT_EQ(ReadFile(folder / "Shop.txt"), FormatProfileFile(kShop, {"travel", "", ""}));
  EXPECT_TRUE(keyring->items["Shop"] == "pw-file");
  EXPECT_TRUE(state.ActiveChoices.Password == "pw-file");
}

}  // namespace
}  // namespace quillorn
