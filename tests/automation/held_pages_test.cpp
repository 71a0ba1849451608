// Pages that try to keep the user from leaving: a script that never returns,
// a dialog opened again as soon as it is closed. The page the user asks for
// next still loads and is filled, and the page's dialog is gone.
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "support/filling_window.h"

namespace quillorn {
namespace {

using testing::WaitUntil;

bool ShowsLabel(GtkWidget* widget, const std::string& text) {
  if (GTK_IS_LABEL(widget) && text == gtk_label_get_text(GTK_LABEL(widget))) return true;
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (ShowsLabel(child, text)) return true;
  }
  return false;
}

class HeldPagesTest : public testing::FillingWindowTest {
 protected:
  void SetUp() override {
    state.ActiveProfile.Title = "My Shop";
    FillingWindowTest::SetUp();
    g_signal_connect(view(), "web-process-terminated", G_CALLBACK(OnEnded), this);
  }
  void TearDown() override {
    g_signal_handlers_disconnect_by_data(view(), this);
    FillingWindowTest::TearDown();
  }
  static void OnEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    ++static_cast<HeldPagesTest*>(self)->ended;
  }

  WebKitWebView* view() { return window->browser().view(); }
  bool Shows(const std::string& path) {
    return window->browser().CurrentUri() == server.Url(path) &&
           !webkit_web_view_is_loading(view());
  }
  void Open(const std::string& path, const std::string& html) {
    server.Serve(path, html);
    window->browser().Navigate(server.Url(path));
  }
  // The user asks for a form page; it loads and is filled.
  void LeaveForAFormPage() {
    server.Serve("/next", "<form><input name='title'></form>");
    reports.clear();
    window->browser().Navigate(server.Url("/next"));
    EXPECT_TRUE(WaitUntil(
        [&] { return Shows("/next") && !reports.empty() && reports.back().values_written == 1; },
        30))
        << window->browser().CurrentUri();
    EXPECT_EQ(Page("document.querySelector('[name=title]').value"), "My Shop");
  }

  int ended = 0;
};

TEST_F(HeldPagesTest, AScriptThatNeverReturns) {
  // The page fetches "/busy" (and waits for it) right before its loop: once
  // the server has answered, the page is in the loop.
  server.Serve("/busy", "");
  const std::string loop =
      "<script>addEventListener('load', () => setTimeout(() => {"
      " const x = new XMLHttpRequest(); x.open('GET', '/busy', false); x.send();"
      " for (;;) {} }, 0));</script>";
  int answered = 0;
  auto busy = [&](const std::string& path) {
    return Shows(path) && server.Answered("/busy") > answered;
  };
  // Left at once, before the engine has found that the page no longer answers.
  Open("/loop", loop);
  ASSERT_TRUE(WaitUntil([&] { return busy("/loop"); }));
  LeaveForAFormPage();
  EXPECT_EQ(ended, 1);

  answered = server.Answered("/busy");
  // Left once the engine has found it: something else asked the page first
  // (here a reload, which the page never takes on).
  Open("/loop-again", loop);
  ASSERT_TRUE(WaitUntil([&] { return busy("/loop-again"); }));
  webkit_web_view_reload(view());
  ASSERT_TRUE(WaitUntil([&] { return !webkit_web_view_get_is_web_process_responsive(view()); }));
  LeaveForAFormPage();
  EXPECT_EQ(ended, 2);
}

TEST_F(HeldPagesTest, ADialogOpenedAgainAsSoonAsItIsClosed) {
  for (const char* dialog : {"alert", "confirm", "prompt"}) {
    SCOPED_TRACE(dialog);
    const std::string path = std::string("/") + dialog;
    Open(path, std::string("<script>addEventListener('load', () => setTimeout(() => { for (;;) ") +
                   dialog + "('Stay here'); }, 0));</script>");
    // The page's dialog shows, in the view.
    ASSERT_TRUE(WaitUntil([&] { return ShowsLabel(GTK_WIDGET(view()), "Stay here"); }));
    LeaveForAFormPage();
    EXPECT_FALSE(ShowsLabel(GTK_WIDGET(view()), "Stay here"));
  }
}

TEST_F(HeldPagesTest, ADialogLeftOpenIsClosedWhenTheUserLeaves) {
  Open("/once",
       "<script>addEventListener('load', () => setTimeout(() => alert('Once'), 0));</script>");
  ASSERT_TRUE(WaitUntil([&] { return ShowsLabel(GTK_WIDGET(view()), "Once"); }));
  LeaveForAFormPage();
  EXPECT_FALSE(ShowsLabel(GTK_WIDGET(view()), "Once"));
  EXPECT_EQ(ended, 0);  // a page that lets go is not ended
}

}  // namespace
}  // namespace quillorn
