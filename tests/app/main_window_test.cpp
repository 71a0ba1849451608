// The main window with a real WebKit view, on pages served from 127.0.0.1.
#include "app/main_window.h"

#include <memory>
#include <sstream>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "support/gui_support.h"
#include "support/local_http_server.h"
#include "support/pointer_click.h"

namespace quillorn {
namespace {

using testing::LocalHttpServer;
using testing::WaitUntil;

std::string Page(const std::string& title) {
  return "<!DOCTYPE html><title>" + title + "</title><p>" + title + "</p>";
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"botw", "joeant", "jasminedirectory"}) {
      server.Serve(std::string("/") + name + "/submit", Page(name));
    }
    testing::ResetProgramFolder({server.Url("/botw/submit"), server.Url("/joeant/submit"),
                                 server.Url("/jasminedirectory/submit")},
                                "http://127.0.0.1:" + std::to_string(server.port()) + "/mine\r\n");
    server.Serve("/mine", Page("mine"));
    window = std::make_unique<MainWindow>(testing::TestProgramFiles(), state, diagnostics);
    window->Load();
    window->present();
  }
  void TearDown() override { window.reset(); }

  bool Shows(const std::string& uri) {
    WebKitWebView* view = window->browser().view();
    return window->browser().CurrentUri() == uri && !webkit_web_view_is_loading(view);
  }
  std::string Title() {
    const char* title = webkit_web_view_get_title(window->browser().view());
    return title != nullptr ? title : "";
  }
  // Selects entry `index` the way a click or the keyboard does.
  void Select(int index) {
    window->directory_list().list_view().get_model()->select_item(index, true);
  }

  LocalHttpServer server;
  ProgramState state;
  std::ostringstream diagnostics;
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, StartUpShowsTheHelpPageAndListsLabelsThenAddedLinks) {
  const std::string help = "file://" + testing::TestProgramFiles().HelpPage().string();
  EXPECT_TRUE(WaitUntil([&] { return Shows(help) && Title() == "Quillorn Help"; }))
      << window->browser().CurrentUri() << " / " << Title();
  ASSERT_EQ(window->directory_list().Count(), 11);
  EXPECT_EQ(window->directory_list().Text(0), "botw");
  EXPECT_EQ(window->directory_list().Text(10), server.Url("/mine"));
  EXPECT_EQ(window->directory_list().Current(), 0);
  EXPECT_EQ(state.Directories.DirectoryCount(), 4);
  EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(MainWindowTest, ChoosingAnEntryAndNextOpenTheirDirectories) {
  Select(1);
  EXPECT_TRUE(WaitUntil([&] { return Shows(server.Url("/joeant/submit")); }))
      << window->browser().CurrentUri();
  EXPECT_EQ(state.CurrentIndex, 1);

  g_signal_emit_by_name(window->next_button().gobj(), "clicked");
  EXPECT_TRUE(WaitUntil([&] { return Shows(server.Url("/jasminedirectory/submit")); }));
  EXPECT_TRUE(WaitUntil([&] { return Title() == "jasminedirectory"; }));
  EXPECT_EQ(state.CurrentIndex, 2);
  EXPECT_EQ(window->directory_list().Current(), 2);

  Select(10);  // an added link is its own address
  EXPECT_TRUE(WaitUntil([&] { return Shows(server.Url("/mine")); }));
}

TEST_F(MainWindowTest, LettersTypedInTheListOpenTheEntryWhoseLabelStartsWithThem) {
  if (!testing::DisplayIsX11()) GTEST_SKIP() << "keys are pressed through the X server";
  const std::string help = "file://" + testing::TestProgramFiles().HelpPage().string();
  ASSERT_TRUE(WaitUntil([&] { return Shows(help); }));
  DirectoryListBox& list = window->directory_list();
  list.list_view().grab_focus();
  ASSERT_TRUE(WaitUntil([&] { return window->is_active(); }));
  std::string labels, error;
  for (int i = 0; i < list.Count(); ++i) labels += list.Text(i) + " | ";

  // "j" alone is "joeant"; "Ja" goes on to "jasminedirectory".
  ASSERT_TRUE(testing::PressKeys(list.Gtk::Widget::gobj(), "J a", &error)) << error;
  EXPECT_TRUE(WaitUntil([&] { return Shows(server.Url("/jasminedirectory/submit")); })) << labels;
  EXPECT_EQ(list.Current(), 2);
  EXPECT_EQ(state.CurrentIndex, 2);
  EXPECT_EQ(server.Hits("/jasminedirectory/submit"), 1);

  // After a pause a letter starts again, and the search wraps round to the top.
  testing::RunFor(1.2);
  ASSERT_TRUE(testing::PressKeys(list.Gtk::Widget::gobj(), "b", &error)) << error;
  EXPECT_TRUE(WaitUntil([&] { return Shows(server.Url("/botw/submit")); })) << labels;
  EXPECT_EQ(list.Current(), 0);
  EXPECT_EQ(server.Hits("/botw/submit"), 1);

  // No entry to match: nothing moves, nothing loads.
  testing::RunFor(1.2);
  ASSERT_TRUE(testing::PressKeys(list.Gtk::Widget::gobj(), "numbersign", &error)) << error;
  testing::RunFor(0.3);
  EXPECT_EQ(list.Current(), 0);
  EXPECT_EQ(server.Hits("/botw/submit"), 1);

  // With Ctrl or Alt held the letters are not the list's.
  for (GdkModifierType held : {GDK_CONTROL_MASK, GDK_ALT_MASK}) {
    gboolean taken = TRUE;
    g_signal_emit_by_name(list.typing_keys()->gobj(), "key-pressed", guint(GDK_KEY_j), 0u, held,
                          &taken);
    EXPECT_FALSE(taken);
  }
  EXPECT_EQ(list.Current(), 0);
  EXPECT_EQ(server.Hits("/jasminedirectory/submit"), 1);
}

TEST_F(MainWindowTest, TheWebProcessExtensionAnswers) {
  window->directory_list().MakeCurrent(0);  // already current: the program's request still opens it
  ASSERT_TRUE(WaitUntil([&] { return Shows(server.Url("/botw/submit")); }));
  std::string answer = "<no reply>";
  window->browser().SendToPage("quillorn.ping", nullptr, [&](GVariant* reply) {
    const char* uri = nullptr;
    if (reply != nullptr) g_variant_get(reply, "(&s)", &uri);
    answer = uri != nullptr ? uri : "<null>";
  });
  EXPECT_TRUE(WaitUntil([&] { return answer != "<no reply>"; }));
  EXPECT_EQ(answer, server.Url("/botw/submit"));
}

TEST_F(MainWindowTest, AMessageToAPageWhoseProcessDiesIsAnsweredWithNothing) {
  window->directory_list().MakeCurrent(0);
  ASSERT_TRUE(WaitUntil([&] { return Shows(server.Url("/botw/submit")); }));
  bool answered = false;
  GVariant* answer = reinterpret_cast<GVariant*>(1);
  window->browser().SendToPage("quillorn.ping", nullptr, [&](GVariant* reply) {
    answered = true;
    answer = reply;
  });
  webkit_web_view_terminate_web_process(window->browser().view());
  EXPECT_TRUE(WaitUntil([&] { return answered; }, 10));
  EXPECT_EQ(answer, nullptr);
}
}  // namespace
}  // namespace quillorn
