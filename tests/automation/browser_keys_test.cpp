// The browser's keys and the mouse's back and forward buttons on a real
// WebKit view, typed as a user types them (X11), and the fill of the pages
// they lead back and forward to.
#include <string>

#include <gtest/gtest.h>

#include "support/filling_window.h"
#include "support/hostile_server.h"
#include "support/pointer_click.h"

namespace quillorn {
namespace {

using testing::HostileServer;
using testing::LocalHttpServer;
using testing::WaitUntil;

SiteProfile Shop() {
  return {"My Shop",
          "http://shop.example/",
          "Hand-made things.",
          "shop, crafts",
          "Ann Owner",
          "ann@shop.example",
          "http://shop.example/links.html"};
}

constexpr const char* kLogin = R"html(<input name="title">
    <input type="password" name="password" value="typed"><a id="on" href="#">on</a>
    <script>addEventListener('keydown', e => { window.keysSeen = (window.keysSeen || '') +
        e.key + ';'; });</script>)html";

class BrowserKeysTest : public testing::FillingWindowTest {
 protected:
  void SetUp() override {
    if (!testing::DisplayIsX11()) GTEST_SKIP() << "keys are typed through the X server";
    FillingWindowTest::SetUp();
    state.ActiveProfile = Shop();
    state.ActiveChoices.Password = "pw-1";
  }
  // Types `keys` while the page has the focus.
  void Press(const std::string& keys) {
    window->browser().widget().grab_focus();
    std::string error;
    ASSERT_TRUE(testing::PressKeys(window->browser().widget().gobj(), keys, &error)) << error;
  }
  // Types `keys` and waits for the fill of the page they lead to.
  void PressAndWaitForFill(const std::string& keys) {
    reports.clear();
    Press(keys);
    EXPECT_TRUE(WaitUntil([&] { return !reports.empty(); })) << keys;
  }
  // Follows the page's link to `address` and waits for the new page's fill.
  void Follow(const std::string& address) {
    reports.clear();
    Page("document.getElementById('on').href = '" + address +
         "'; document.getElementById('on').click(); 'followed'");
    EXPECT_TRUE(WaitUntil([&] { return !reports.empty(); })) << address;
  }
  std::string Password() {
    const std::string value = Page("document.querySelector('[name=password]').value");
    return value == "pw-1" ? "<password>" : value;
  }
  std::string Title() { return Page("document.querySelector('[name=title]').value"); }
  std::string Shown() { return window->browser().CurrentUri(); }
};

TEST_F(BrowserKeysTest, BackForwardAndReloadShowTheirPagesAndReloadAsksTheServerAgain) {
  OpenAndFill(kLogin);
  server.Serve("/second", kLogin);
  Follow(server.Url("/second"));

  PressAndWaitForFill("alt+Left");
  EXPECT_EQ(Shown(), server.Url("/botw/submit"));
  PressAndWaitForFill("alt+Right");
  EXPECT_EQ(Shown(), server.Url("/second"));
  // Alt+Left goes back from a text box of the page too, as in a browser.
  Page("document.querySelector('[name=title]').focus(); 'focused'");
  PressAndWaitForFill("alt+Left");
  EXPECT_EQ(Shown(), server.Url("/botw/submit"));

  for (const char* keys : {"F5", "ctrl+r"}) {
    const int before = server.Hits("/botw/submit");
    PressAndWaitForFill(keys);
    EXPECT_EQ(server.Hits("/botw/submit"), before + 1) << keys;
    EXPECT_EQ(Shown(), server.Url("/botw/submit")) << keys;
  }

  // The keys work while the directory list has the focus, and not while a
  // button has it.
  std::string error;
  const int before = server.Hits("/botw/submit");
  window->next_button().grab_focus();
  ASSERT_TRUE(testing::PressKeys(window->browser().widget().gobj(), "F5", &error)) << error;
  testing::RunFor(1);
  EXPECT_EQ(server.Hits("/botw/submit"), before);
  reports.clear();
  window->directory_list().grab_focus();
  ASSERT_TRUE(testing::PressKeys(window->browser().widget().gobj(), "F5", &error)) << error;
  EXPECT_TRUE(WaitUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(server.Hits("/botw/submit"), before + 1);
}

TEST_F(BrowserKeysTest, TheMousesBackAndForwardButtonsGoBackAndForward) {
  OpenAndFill(kLogin);
  server.Serve("/second", kLogin);
  Follow(server.Url("/second"));
  std::string error;
  reports.clear();
  ASSERT_TRUE(testing::ClickAt(window->browser().widget().gobj(), 50, 50, &error, 8)) << error;
  ASSERT_TRUE(WaitUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(Shown(), server.Url("/botw/submit"));
  reports.clear();
  ASSERT_TRUE(testing::ClickAt(window->browser().widget().gobj(), 50, 50, &error, 9)) << error;
  ASSERT_TRUE(WaitUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(Shown(), server.Url("/second"));
}

TEST_F(BrowserKeysTest, EscapeStopsALoadAndOtherwiseReachesThePage) {
  OpenAndFill(kLogin);
  Page("document.querySelector('[name=title]').focus(); 'focused'");
  Press("Escape");
  EXPECT_TRUE(WaitUntil([&] { return Page("String(window.keysSeen)") == "Escape;"; }))
      << Page("String(window.keysSeen)");

  HostileServer silent(HostileServer::Kind::kSilent);
  window->browser().Navigate(silent.Url("held"));
  ASSERT_TRUE(WaitUntil([&] { return webkit_web_view_is_loading(window->browser().view()); }));
  testing::RunFor(0.5);
  ASSERT_TRUE(window->browser().IsLoading()) << "the server answered";
  Press("Escape");
  EXPECT_TRUE(WaitUntil([&] { return !window->browser().IsLoading(); }, 5));
  EXPECT_EQ(Shown(), server.Url("/botw/submit"));
}

TEST_F(BrowserKeysTest, ZoomStepsAndStaysForTheNextPages) {
  OpenAndFill(kLogin);
  WebKitWebView* view = window->browser().view();
  struct Step {
    const char* keys;
    double level;
  };
  for (const Step& step :
       {Step{"ctrl+plus", 1.1}, Step{"ctrl+equal ctrl+KP_Add", 1.5}, Step{"ctrl+minus", 1.25},
        Step{"ctrl+0", 1.0}, Step{"ctrl+minus ctrl+minus ctrl+minus ctrl+minus ctrl+minus", 0.5},
        Step{"ctrl+plus ctrl+plus ctrl+plus", 0.9}}) {
    Press(step.keys);
    EXPECT_TRUE(WaitUntil([&] { return webkit_web_view_get_zoom_level(view) == step.level; }, 5))
        << step.keys << " gave " << webkit_web_view_get_zoom_level(view);
  }
  // The zoom stays on the next page and on the one gone back to.
  server.Serve("/second", kLogin);
  Follow(server.Url("/second"));
  EXPECT_EQ(webkit_web_view_get_zoom_level(view), 0.9);
  PressAndWaitForFill("alt+Left");
  EXPECT_EQ(webkit_web_view_get_zoom_level(view), 0.9);
}

// A directory's page gone back to is filled again from the profile; a page of
// another site keeps its own password, however it was reached.
TEST_F(BrowserKeysTest, PagesReachedByBackAndForwardAreFilledByTheRuleOfTheirSite) {
  server.Serve("/login", kLogin);  // reached as localhost: another site
  OpenAndFill(kLogin);
  EXPECT_EQ(Password(), "<password>");
  Page("document.querySelector('[name=title]').value = 'changed'; 'typed'");
  Follow(server.LocalhostUrl("/login"));
  EXPECT_EQ(Password(), "typed");
  EXPECT_EQ(Title(), "My Shop");

  for (int round = 0; round < 2; ++round) {
    PressAndWaitForFill("alt+Left");
    EXPECT_EQ(Shown(), server.Url("/botw/submit"));
    EXPECT_EQ(Title(), "My Shop") << round;
    EXPECT_EQ(Password(), "<password>") << round;
    // The page is the user's again: what they type there goes to the page.
    Page("document.querySelector('[name=password]').value = 'mine'; 'typed'");
    PressAndWaitForFill("alt+Right");
    EXPECT_EQ(Shown(), server.LocalhostUrl("/login"));
    EXPECT_EQ(Password(), "typed") << round;
  }

  // The other site's page, reloaded, still does not get the password.
  PressAndWaitForFill("F5");
  EXPECT_EQ(Password(), "typed");
}

}  // namespace
}  // namespace quillorn
