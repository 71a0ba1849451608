// Pages that fight back: huge, self-reloading, or rewriting the very things a
// filler relies on. The program stays responsive, fills what it safely can,
// never opens a window and never submits a form.
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "support/filling_window.h"
#include "support/pointer_click.h"

namespace quillorn {
namespace {

using testing::EvaluateInPage;
using testing::LocalHttpServer;
using testing::RunFor;
using testing::WaitUntil;

class HostilePagesTest : public testing::FillingWindowTest {
 protected:
  void SetUp() override {
    state.ActiveProfile = {"My Shop",          "http://shop.example/",     "Things", "shop", "Ann",
                           "ann@shop.example", "http://shop.example/links"};
    FillingWindowTest::SetUp();
  }
};

TEST_F(HostilePagesTest, TwoHundredThousandElements) {
  std::string html = "<form action='/sent'><input name='title'>";
  html.reserve(4'000'000);
  for (int i = 0; i < 100000; ++i) html += "<div><b>x</b></div>";
  html += "<input name='email'></form>";
  const FillReport report = OpenAndFill(html, 60);
  EXPECT_FALSE(report.ended_early) << report.failure;
  EXPECT_EQ(Page("document.getElementsByTagName('*').length > 200000"), "true");
  EXPECT_EQ(Page("document.querySelector('[name=email]').value"), "ann@shop.example");
  EXPECT_TRUE(testing::Responsive());
}

TEST_F(HostilePagesTest, PageScriptsCannotBendTheFiller) {
  const FillReport report = OpenAndFill(R"html(<form action="/sent">
      <input name="title"><textarea name="description"></textarea>
      <select name="category"><option>a</option><option>b</option></select></form>
    <script>
      const boom = () => { throw new Error('no'); };
      for (const proto of [HTMLInputElement.prototype, HTMLTextAreaElement.prototype,
                           HTMLSelectElement.prototype, HTMLOptionElement.prototype,
                           Element.prototype, Node.prototype, Document.prototype]) {
        for (const key of ['value', 'name', 'tagName', 'text', 'selected', 'options',
                           'getAttribute', 'querySelectorAll', 'getElementsByTagName',
                           'dispatchEvent', 'contentDocument']) {
          try { Object.defineProperty(proto, key, {get: boom, set: boom, configurable: false}); } catch (e) {}
        }
      }
      JSON.stringify = boom; JSON.parse = boom;
      Array.prototype.push = boom; Map.prototype.set = boom; Map.prototype.get = boom;
      Object.defineProperty(document, 'all', {get: boom});
      window.Event = function () { throw new Error('no events'); };
      globalThis.__quillornFill = 'planted';
    </script>)html");
  EXPECT_FALSE(report.ended_early) << report.failure;
  // Reading back in the page's own world would hit its traps: read from a
  // world of the test's own.
  auto read = [&](const std::string& script) {
    return EvaluateInPage(window->browser().view(), script, 10, "quillorn-test");
  };
  EXPECT_EQ(read("document.querySelector('[name=title]').value"), "My Shop");
  EXPECT_EQ(read("document.querySelector('textarea').value"), "Things");
  EXPECT_EQ(read("document.querySelector('select').selectedIndex"), "1");
  EXPECT_EQ(report.values_written, 2u);
  EXPECT_EQ(report.options_selected, 1u);  // a single-choice list: only the option it keeps
  EXPECT_EQ(server.Hits("/sent"), 0);
  EXPECT_TRUE(testing::Responsive());
}

TEST_F(HostilePagesTest, APageThatReloadsItselfForever) {
  server.Serve("/botw/submit", R"html(<input name="title">
      <script>addEventListener('load', () => setTimeout(() => location.reload(), 0));</script>)html");
  reports.clear();
  window->directory_list().MakeCurrent(0);
  EXPECT_TRUE(WaitUntil([&] { return reports.size() >= 5; }, 20)) << reports.size();
  EXPECT_TRUE(testing::Responsive());
  // The user can still go elsewhere.
  server.Serve("/calm", "<title>calm</title>");
  window->browser().Stop();
  window->browser().Navigate(server.Url("/calm"));
  EXPECT_TRUE(WaitUntil([&] {
    return window->browser().CurrentUri() == server.Url("/calm") &&
           !webkit_web_view_is_loading(window->browser().view());
  }));
}

TEST_F(HostilePagesTest, APageThatOpensWindowsOnEveryEvent) {
  if (!testing::DisplayIsX11()) GTEST_SKIP() << "real clicks need an X server";
  // Without a gesture of the user the engine's popup blocker drops every
  // window.open before the view is asked: a real click lets them through to
  // the view, which must refuse them. Every request for a new view is counted.
  struct Asked {
    WebKitWebView* view;
    int views = 0;        // "create"
    int new_windows = 0;  // "decide-policy" for a new window
  } asked{window->browser().view()};
  const guint create = g_signal_lookup("create", WEBKIT_TYPE_WEB_VIEW);
  const gulong create_hook = g_signal_add_emission_hook(
      create, 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        auto* asked = static_cast<Asked*>(data);
        if (g_value_get_object(&values[0]) == asked->view) ++asked->views;
        return TRUE;
      },
      &asked, nullptr);
  const guint policy = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
  const gulong policy_hook = g_signal_add_emission_hook(
      policy, 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        auto* asked = static_cast<Asked*>(data);
        if (g_value_get_object(&values[0]) == asked->view &&
            g_value_get_enum(&values[2]) == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
          ++asked->new_windows;
        }
        return TRUE;
      },
      &asked, nullptr);
  OpenAndFill(R"html(<form action="/sent"><input name="title"></form>
    <p id="here" style="padding: 40px">here</p><a id="link" href="/popup" target="_blank">new</a>
    <script>
      const pop = () => { window.open('/popup'); window.open('/popup', '_blank'); };
      for (const type of ['input', 'change', 'focus', 'blur', 'click', 'load', 'DOMContentLoaded',
                          'keydown', 'mousemove', 'visibilitychange']) {
        addEventListener(type, pop, true);
        document.addEventListener(type, pop, true);
      }
      setInterval(pop, 50);
    </script>)html");
  ClickElement("#here");
  EXPECT_TRUE(WaitUntil([&] { return asked.views > 0; }, 5)) << "no view was asked for";
  ClickElement("#link");  // a link into a new window
  EXPECT_TRUE(WaitUntil([&] { return asked.new_windows > 0; }, 5)) << "no new window was asked for";
  RunFor(1.0);
  g_signal_remove_emission_hook(policy, policy_hook);
  g_signal_remove_emission_hook(create, create_hook);
  EXPECT_EQ(server.Hits("/popup"), 0);
  EXPECT_EQ(server.Hits("/sent"), 0);
  EXPECT_EQ(testing::VisibleWindows(), 1);
  EXPECT_EQ(window->browser().CurrentUri(), server.Url("/botw/submit"));
  EXPECT_TRUE(testing::Responsive());
}

TEST_F(HostilePagesTest, APageThatPrintsOverAndOver) {
  // A print dialog would run a loop of its own inside the program's: watch
  // from inside every loop, and cancel any dialog that shows up so that the
  // test ends either way.
  int most_windows = 1;
  const guint watch = g_timeout_add(
      20,
      [](gpointer most) -> gboolean {
        const int shown = testing::VisibleWindows();
        int& seen = *static_cast<int*>(most);
        if (shown > seen) seen = shown;
        for (Gtk::Window* w : Gtk::Window::list_toplevels()) {
          if (w->get_visible() && GTK_IS_DIALOG(w->gobj())) {
            gtk_dialog_response(GTK_DIALOG(w->gobj()), GTK_RESPONSE_CANCEL);
          }
        }
        return G_SOURCE_CONTINUE;
      },
      &most_windows);
  OpenAndFill(R"html(<input name="title"><script>
      print();
      setInterval(() => print(), 100);
    </script>)html");
  RunFor(1.0);
  // The next directory opens at once.
  server.Serve("/calm", "<title>calm</title>");
  window->browser().Stop();
  window->browser().Navigate(server.Url("/calm"));
  EXPECT_TRUE(WaitUntil(
      [&] {
        return window->browser().CurrentUri() == server.Url("/calm") &&
               !webkit_web_view_is_loading(window->browser().view());
      },
      5));
  g_source_remove(watch);
  EXPECT_EQ(most_windows, 1);
  EXPECT_TRUE(testing::Responsive());
}
}  // namespace
}  // namespace quillorn
