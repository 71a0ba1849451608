// SecretServiceStore against a real GNOME Keyring, unlocked, on a bus of the
// test's own. Passwords are never printed: a failure names its case.
#include "profiles/secret_service_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/test_keyring.h"

namespace quillorn {
namespace {

using testing::AnsweredCalls;
using testing::RunMainLoopUntil;
using testing::TestKeyring;

// Runs the store against one live keyring that all the tests share, started before the first test
// and ended after the last. A test makes its calls through AnsweredCalls, which reports whether an
// answer came and what it was, and then looks at the same items through the keyring's
// "FromOutside" methods, which do not go through the store. Answers arrive through the GLib main
// loop, so a pending call makes no progress unless the loop runs. Items outlive the test that made
// them, so tests must choose their profile names with the others in mind.
class KeyringEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { keyring = std::make_unique<TestKeyring>(); }
  // Ends the keyring while GoogleTest is still running instead of leaving it to the destruction of
  // static objects at exit.
  void TearDown() override { keyring.reset(); }
  static inline std::unique_ptr<TestKeyring> keyring;
};

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new KeyringEnvironment);

// Valid only between the environment's SetUp and TearDown, that is, while tests run; outside that
// time the pointer is null.
TestKeyring& Keyring() { return *KeyringEnvironment::keyring; }

// The program folder of the store each test uses.
constexpr char kFolder[] = "/srv/quillorn";

// Takes the name as it is shown, so for a name with bytes that are not UTF-8 the caller passes the
// form with U+FFFD already in it.
std::string Label(const std::string& shown_name) {
  return "Quillorn password for profile \u201c" + shown_name + "\u201d";
}

// One iteration of the main loop, waiting at most a moment for something to
// happen.
void IterateOnce() {
  // The iteration below blocks until some source is ready. This timer guarantees one after about
  // 50 ms, so a quiet bus cannot hang the test.
  const guint wake = g_timeout_add(
      50, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
  g_main_context_iteration(nullptr, TRUE);
  // If the timer has fired, it has removed itself and the search gives null. Otherwise it is
  // destroyed here, so that it cannot use up a later iteration.
  GSource* source = g_main_context_find_source_by_id(nullptr, wake);
  if (source != nullptr) g_source_destroy(source);
}

class SecretServiceStoreTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // One more answer, after which every call of the test must have answered
    // exactly once.
    if (!store_) store_ = std::make_unique<SecretServiceStore>(kFolder);
    // A test may have destroyed store_ in its own callback, so a new store is made above when
    // there is none.
    EXPECT_TRUE(calls_.Lookup(*store_, "no such profile").answered);
    EXPECT_EQ(calls_.Faults(), "");
  }

  // Stores, and expects kDone.
  void Keep(const std::string& name, const std::string& password) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // after a store that did not work.
    const AnsweredCalls::Answer stored = calls_.Store(*store_, name, password);
    ASSERT_TRUE(stored.answered) << name;
    EXPECT_EQ(stored.result.answer, KeyringAnswer::kDone) << name << ": " << stored.result.reason;
  }

  // Each test gets a new store object, but the passwords are in the shared keyring and stay there.
  // A name that must be missing may not be one another test leaves behind.
  std::unique_ptr<SecretServiceStore> store_ = std::make_unique<SecretServiceStore>(kFolder);
  AnsweredCalls calls_;
};

TEST_F(SecretServiceStoreTest, GivesBackTheExactBytes) {
  std::string long_one;
  // Cycles through 90 printable characters from "!" to "z", so a lost or repeated piece would
  // shift the text. Two characters outside ASCII follow, which puts multi-byte text at the very
  // end.
  for (int i = 0; i < 4000; ++i) long_one += static_cast<char>('!' + i % 90);
  long_one += "\u00e9\u6f22";
  const struct {
    const char* what;
    // Carries its length, because one password has a NUL as its fourth byte; made from a plain C
    // string, that one would end after three of its seven bytes.
    std::string password;
  } cases[] = {
      {"ASCII", "hunter2-Pass"},
      {"UTF-8 with accents", "Mot de passe \u00e9\u00e0\u00fc\u00df \u2713"},
      {"bytes that are not UTF-8", std::string("a\xff\xfe\0b\x80\xc3", 7)},
      {"quotes, braces, backslash", R"({"pw": 'x'} \"q\" \\ ${HOME} `id`)"},
      {"line breaks", "one\r\ntwo\n"},
      {"long", long_one},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    const std::string name = std::string("bytes: ") + c.what;
    Keep(name, c.password);
    const AnsweredCalls::Answer found = calls_.Lookup(*store_, name);
    ASSERT_TRUE(found.answered) << c.what;
    EXPECT_EQ(found.result.answer, KeyringAnswer::kDone) << c.what << ": " << found.result.reason;
    // EXPECT_TRUE on a comparison, since EXPECT_EQ would print both passwords when it fails. The
    // found password is optional, so for the empty case a missing password does not pass as an
    // empty one.
    EXPECT_TRUE(found.password == c.password) << c.what;
    // Shows that the stored bytes are right in themselves, and not merely changed on the way in
    // and changed back on the way out.
    EXPECT_TRUE(Keyring().LookupFromOutside(name) == c.password) << c.what << ", from outside";
  }
}

TEST_F(SecretServiceStoreTest, KeepsOneLabelledItemThatStoringAgainReplaces) {
  Keep("Replaced", "first");
  Keep("Replaced", "second");
  // The search returns every item of that name, so a second store that added an item instead of
  // replacing it would show as two.
  const std::vector<testing::OutsideItem> items = Keyring().SearchFromOutside("Replaced");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, Label("Replaced"));
  EXPECT_EQ(items[0].schema, "org.quillorn.Quillorn.ProfilePassword");
  EXPECT_TRUE(items[0].secret == "second");
  EXPECT_TRUE(calls_.Lookup(*store_, "Replaced").password == "second");

  // A name that is not UTF-8 is shown, and matched, with U+FFFD in place of
  // each bad byte.
  Keep("caf\xe9", "bytes name");
  // The byte E9 alone is not valid UTF-8, so the item is searched for under its shown form.
  const std::vector<testing::OutsideItem> invalid = Keyring().SearchFromOutside("caf\ufffd");
  ASSERT_EQ(invalid.size(), 1u);
  EXPECT_EQ(invalid[0].label, Label("caf\ufffd"));
}

TEST_F(SecretServiceStoreTest, ClearRemovesTheItemAndAMissingOneIsNoError) {
  Keep("Cleared", "to go");
  const AnsweredCalls::Answer cleared = calls_.Clear(*store_, "Cleared");
  ASSERT_TRUE(cleared.answered);
  EXPECT_EQ(cleared.result.answer, KeyringAnswer::kDone) << cleared.result.reason;
  EXPECT_EQ(Keyring().LookupFromOutside("Cleared"), std::nullopt);
  EXPECT_TRUE(Keyring().SearchFromOutside("Cleared").empty());

  // One name had an item that was cleared, the other never had one. Both calls end in kDone for
  // both names; that nothing is there shows only in the empty password, so a caller must check
  // that as well as the answer.
  for (const char* name : {"Cleared", "Never stored"}) {
    const AnsweredCalls::Answer found = calls_.Lookup(*store_, name);
    ASSERT_TRUE(found.answered) << name;
    EXPECT_EQ(found.result.answer, KeyringAnswer::kDone) << name << ": " << found.result.reason;
    EXPECT_FALSE(found.password.has_value()) << name;
    const AnsweredCalls::Answer again = calls_.Clear(*store_, name);
    ASSERT_TRUE(again.answered) << name;
    EXPECT_EQ(again.result.answer, KeyringAnswer::kDone) << name << ": " << again.result.reason;
  }
}

TEST_F(SecretServiceStoreTest, EachProfileSeesOnlyItsOwnItem) {
  const std::vector<std::string> names = {"Alpha",
                                          "alpha",
                                          "a/b/c",
                                          "../up",
                                          R"(say "hi" 'there')",
                                          "",
                                          "*",
                                          "Alpha Beta",
                                          "\u00dcn\u00efc\u00f6d\u00e9 \u2713",
                                          "caf\xe9"};
  // All the items are stored before the first lookup. If two names shared an item, the later store
  // would have replaced the earlier password, and the numbers would not match.
  for (size_t i = 0; i < names.size(); ++i) Keep(names[i], "password " + std::to_string(i));
  for (size_t i = 0; i < names.size(); ++i) {
    const AnsweredCalls::Answer found = calls_.Lookup(*store_, names[i]);
    ASSERT_TRUE(found.answered) << "name " << i;
    EXPECT_TRUE(found.password == "password " + std::to_string(i)) << "name " << i;
  }

  // Clearing one leaves the others.
  calls_.Clear(*store_, "Alpha");
  EXPECT_FALSE(calls_.Lookup(*store_, "Alpha").password.has_value());
  // The numbers are positions in the list: "alpha" is at index 1 and "Alpha Beta" at 7. These are
  // the names most like the cleared one, differing in case or by a longer ending.
  EXPECT_TRUE(calls_.Lookup(*store_, "alpha").password == "password 1");
  EXPECT_TRUE(calls_.Lookup(*store_, "Alpha Beta").password == "password 7");
}

TEST_F(SecretServiceStoreTest, LeavesOtherProgramsItemsAlone) {
  // Another program's item with the same attribute "profile".
  ASSERT_TRUE(Keyring().StoreFromOutside({"profile", "Shared"}, "not ours", "theirs"));
  const AnsweredCalls::Answer found = calls_.Lookup(*store_, "Shared");
  ASSERT_TRUE(found.answered);
  EXPECT_EQ(found.result.answer, KeyringAnswer::kDone) << found.result.reason;
  EXPECT_FALSE(found.password.has_value());

  // There is no item of the store's own yet, so this must count as clearing a missing one and
  // leave the other program's item in place.
  EXPECT_EQ(calls_.Clear(*store_, "Shared").result.answer, KeyringAnswer::kDone);
  Keep("Shared", "ours");
  EXPECT_TRUE(calls_.Lookup(*store_, "Shared").password == "ours");
  EXPECT_EQ(calls_.Clear(*store_, "Shared").result.answer, KeyringAnswer::kDone);
  // The store's own item has been cleared again, so the other program's is the one this name still
  // finds.
  EXPECT_TRUE(Keyring().LookupFromOutside("Shared") == "theirs");
}

TEST_F(SecretServiceStoreTest, EachProgramFolderKeepsItsOwnPasswordOfAProfileName) {
  // Folders whose paths differ only in bytes that are not UTF-8 stay apart too.
  const std::vector<std::string> folders = {kFolder, "/home/me/client-b", "/srv/caf\xe9",
                                            "/srv/caf\xe8"};
  std::vector<std::unique_ptr<SecretServiceStore>> stores;
  for (const std::string& folder : folders) {
    stores.push_back(std::make_unique<SecretServiceStore>(folder));
  }
  for (size_t i = 0; i < folders.size(); ++i) {
    // The folder is part of the password, so a lookup that reached another folder's item would
    // give a visibly different text.
    const AnsweredCalls::Answer stored = calls_.Store(*stores[i], "Shop", "shop " + folders[i]);
    ASSERT_TRUE(stored.answered) << "folder " << i;
    EXPECT_EQ(stored.result.answer, KeyringAnswer::kDone) << "folder " << i;
  }
  // One item per folder. The last two paths would look the same if their bad bytes were replaced
  // by U+FFFD, and one would then overwrite the other.
  EXPECT_EQ(Keyring().SearchFromOutside("Shop").size(), folders.size());
  EXPECT_TRUE(Keyring().LookupFromOutside("Shop", "/home/me/client-b") == "shop /home/me/client-b");
  for (size_t i = 0; i < folders.size(); ++i) {
    EXPECT_TRUE(calls_.Lookup(*stores[i], "Shop").password == "shop " + folders[i])
        << "folder " << i;
  }

  // Deleting the profile in one folder leaves the others' passwords.
  EXPECT_EQ(calls_.Clear(*stores[1], "Shop").result.answer, KeyringAnswer::kDone);
  EXPECT_FALSE(calls_.Lookup(*stores[1], "Shop").password.has_value());
  EXPECT_TRUE(calls_.Lookup(*stores[0], "Shop").password == "shop " + folders[0]);
  EXPECT_TRUE(calls_.Lookup(*stores[3], "Shop").password == "shop " + folders[3]);
  // Index 1 was cleared above. With the other three gone too, the search below proves that no item
  // was left under some other folder.
  for (size_t i : {0, 2, 3}) calls_.Clear(*stores[i], "Shop");
  EXPECT_TRUE(Keyring().SearchFromOutside("Shop").empty());
}

TEST_F(SecretServiceStoreTest, AnEarlierVersionsItemGoesToTheFirstFolderThatLooksItUp) {
  // As an earlier version stored it: no folder attribute.
  ASSERT_TRUE(
      Keyring().StoreFromOutside({"xdg:schema", "org.quillorn.Quillorn.ProfilePassword",
                                  "application", "org.quillorn.Quillorn", "profile", "Earlier"},
                                 Label("Earlier"), "earlier-pw"));
  // A second folder that has just as much claim to the earlier item, which names no folder;
  // whichever looks first gets it.
  SecretServiceStore other("/home/me/other");

  // Storing and clearing another profile, or this one in another way, leave
  // the earlier item where it is.
  Keep("Unrelated", "x");
  calls_.Clear(*store_, "Unrelated");
  // Still one item, with its password unchanged: work on another profile must not set off the
  // takeover.
  ASSERT_EQ(Keyring().SearchFromOutside("Earlier").size(), 1u);
  EXPECT_TRUE(Keyring().LookupFromOutside("Earlier") == "earlier-pw");

  // The first lookup takes it over: the password is this folder's now, and
  // the earlier item is gone.
  const AnsweredCalls::Answer found = calls_.Lookup(*store_, "Earlier");
  ASSERT_TRUE(found.answered);
  EXPECT_EQ(found.result.answer, KeyringAnswer::kDone) << found.result.reason;
  EXPECT_TRUE(found.password == "earlier-pw");
  // Exactly one item is expected. Two would mean that the earlier one was copied but not removed,
  // and another folder could then take it over as well.
  const std::vector<testing::OutsideItem> items = Keyring().SearchFromOutside("Earlier");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, Label("Earlier"));
  // Asking with the folder finds the password only if the item now carries that folder.
  EXPECT_TRUE(Keyring().LookupFromOutside("Earlier", kFolder) == "earlier-pw");

  // Another folder finds nothing, and looking again gives the same.
  const AnsweredCalls::Answer elsewhere = calls_.Lookup(other, "Earlier");
  EXPECT_EQ(elsewhere.result.answer, KeyringAnswer::kDone) << elsewhere.result.reason;
  EXPECT_FALSE(elsewhere.password.has_value());
  EXPECT_TRUE(calls_.Lookup(*store_, "Earlier").password == "earlier-pw");
  // The second lookup finds the folder's own item, so it must not add another.
  EXPECT_EQ(Keyring().SearchFromOutside("Earlier").size(), 1u);
  calls_.Clear(*store_, "Earlier");
  EXPECT_TRUE(Keyring().SearchFromOutside("Earlier").empty());
}

TEST_F(SecretServiceStoreTest, AStoreThatGoesWithACallPendingNeverAnswersIt) {
  Keep("Pending", "kept before");
  // Each entry starts one call and counts its answers. The lambdas capture nothing, so they
  // convert to plain function pointers.
  const struct {
    const char* what;
    void (*start)(PasswordStore&, std::shared_ptr<int>);
  } cases[] = {
      {"store",
       [](PasswordStore& store, std::shared_ptr<int> answers) {
         store.Store("Pending", "changed", [answers](const KeyringResult&) { ++*answers; });
       }},
      {"lookup",
       [](PasswordStore& store, std::shared_ptr<int> answers) {
         store.Lookup("Pending",
                      [answers](const KeyringResult&, std::optional<std::string>) { ++*answers; });
       }},
      {"lookup of a missing item (two steps)",
       [](PasswordStore& store, std::shared_ptr<int> answers) {
         store.Lookup("Missing",
                      [answers](const KeyringResult&, std::optional<std::string>) { ++*answers; });
       }},
      {"clear (three steps)",
       [](PasswordStore& store, std::shared_ptr<int> answers) {
         store.Clear("Pending", [answers](const KeyringResult&) { ++*answers; });
       }},
  };
  for (const auto& c : cases) {
    // Gone at once, and gone after a first step has answered.
    for (int steps : {0, 1, 2, 3}) {
      // Shared with the callback, so the counter stays valid for as long as the callback exists,
      // even if an answer came after this round has ended.
      auto answers = std::make_shared<int>(0);
      auto store = std::make_unique<SecretServiceStore>(kFolder);
      c.start(*store, answers);
      // Stops early once the call has answered. With 0 steps the store is destroyed before the
      // loop has run at all.
      for (int i = 0; i < steps && *answers == 0; ++i) IterateOnce();
      // May already be 1 when the call finished within its steps. The rule is that the count does
      // not change after the store is gone, not that it is 0.
      const int before = *answers;
      store.reset();
      // The keyring still answers others; by then libsecret has finished the
      // cancelled call.
      const AnsweredCalls::Answer later = calls_.Lookup(*store_, "Pending");
      ASSERT_TRUE(later.answered) << c.what;
      // Only the answer is checked, not the password: the store and clear cases may have taken
      // effect before their store went, and a missing item gives kDone too.
      EXPECT_EQ(later.result.answer, KeyringAnswer::kDone) << c.what;
      EXPECT_EQ(*answers, before) << c.what << " after " << steps << " steps";
    }
  }

  // A store its own callback destroys.
  bool answered = false;
  // The flag is set after the reset, through the lambda's own captures, so the callback must
  // outlive the store that is calling it.
  store_->Lookup("Pending", [&](const KeyringResult&, std::optional<std::string>) {
    store_.reset();
    answered = true;
  });
  EXPECT_TRUE(RunMainLoopUntil([&] { return answered; }));
}

}  // namespace
}  // namespace quillorn
