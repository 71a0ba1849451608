// The main window's layout, menus, About box and refusal of new windows,
// with a real WebKit view.
#include <memory>
#include <sstream>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "app/about_box.h"
#include "app/main_window.h"
#include "support/gui_support.h"
#include "support/local_http_server.h"
#include "support/recording_desktop.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

using testing::LocalHttpServer;
using testing::RunFor;
using testing::WaitUntil;

// Each test gets its own server and main window. The server's `/botw` page is the one directory in
// the program folder, so a test changes what the window loads by serving `/botw` again before it
// calls Open.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetProgramFolder({server.Url("/botw")}, "");
    server.Serve("/botw", "<title>botw</title><p>directory");
    window = std::make_unique<MainWindow>(testing::TestProgramFiles(), state, diagnostics, desktop);
    window->Load();
    window->present();
    // A failed ASSERT here keeps the test body from running, so no test starts on a page that is
    // still loading.
    ASSERT_TRUE(WaitUntil([&] { return !webkit_web_view_is_loading(window->browser().view()); }));
  }
  void TearDown() override {
    // The window goes first, while the state, stream and desktop given to it still exist; the main
    // loop then runs briefly for whatever its end left queued.
    window.reset();
    RunFor(0.05);
  }
  // Chooses the first directory whatever `uri` is; `uri` is only the address waited for, so
  // another one makes this return false. Both conditions are needed, as the address can change
  // before the load ends.
  bool Open(const std::string& uri) {
    window->directory_list().MakeCurrent(0);
    return WaitUntil([&] {
      return window->browser().CurrentUri() == uri &&
             !webkit_web_view_is_loading(window->browser().view());
    });
  }
  // Nothing waits for the script and its result or error is dropped, so the caller has to run the
  // main loop before checking an effect.
  void RunScript(const std::string& script) {
    webkit_web_view_evaluate_javascript(window->browser().view(), script.c_str(), -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }

  LocalHttpServer server;
  testing::RecordingDesktop desktop;
  ProgramState state;
  std::ostringstream diagnostics;
  std::unique_ptr<MainWindow> window;
};

// Where `widget` lies in `area` (the page lies inside the find bar's overlay).
Gtk::Allocation AllocationOf(Gtk::Widget& widget, Gtk::Widget& area) {
  graphene_rect_t bounds;
  // With no common ancestor there are no bounds, and the result is an empty rectangle at 0, 0.
  if (!gtk_widget_compute_bounds(widget.gobj(), area.gobj(), &bounds)) return {};
  return Gtk::Allocation(static_cast<int>(bounds.origin.x), static_cast<int>(bounds.origin.y),
                         static_cast<int>(bounds.size.width), static_cast<int>(bounds.size.height));
}

TEST_F(WindowTest, ResizingLaysTheControlsOutByTheRule) {
  // The first size is the area's natural one, 12030 x 8130 twips at 15 to a pixel; the others are
  // larger and smaller in both directions.
  for (auto [w, h] : {std::pair{802, 542}, {1000, 700}, {700, 400}}) {
    // The window's height also holds the child above the control area, so that child's height is
    // added to leave `h` for the area.
    window->set_default_size(w, h + window->get_child()->get_first_child()->get_height());
    RunFor(0.3);
    auto& area = const_cast<ControlArea&>(window->control_area());
    const int width = area.get_width(), height = area.get_height();
    EXPECT_EQ(width, w);
    // The expected places come from the same rule, fed with the size the area really got, so this
    // tests that the window applies the rule, not the rule's own numbers.
    const MainWindowPlaces expected =
        LayOutMainWindow(PixelsToTwips(width), PixelsToTwips(height), MainWindowPlaces{});
    const std::pair<Gtk::Widget*, TwipRect> controls[] = {
        {&window->browser().widget(), expected.browser},
        {&window->directory_list(), expected.list},
        {&window->progress_bar(), expected.progress},
        {&window->next_button(), expected.next},
        {&window->add_links_button(), expected.add_links}};
    for (auto [widget, rect] : controls) {
      const Gtk::Allocation a = AllocationOf(*widget, area);
      EXPECT_EQ(a.get_x(), TwipsToPixels(rect.left)) << widget->get_name() << " at " << width;
      EXPECT_EQ(a.get_y(), TwipsToPixels(rect.top)) << widget->get_name() << " at " << width;
      EXPECT_EQ(a.get_width(), TwipsToPixels(rect.width)) << widget->get_name();
    }
  }
}

TEST_F(WindowTest, ProgressIsShownOnTheBar) {
  // This sets the maximum of 100 that the next call falls back on: 50 of the kept 100 gives 0.5.
  window->OnProgressChange(30, 100);
  EXPECT_DOUBLE_EQ(window->progress_bar().get_fraction(), 0.3);
  window->OnProgressChange(50, 0);  // the maximum is refused, the value still shown
  EXPECT_DOUBLE_EQ(window->progress_bar().get_fraction(), 0.5);
  // A value above the maximum is ignored, not clamped: clamping would show 1.0 instead of the
  // earlier 0.5.
  window->OnProgressChange(150, 100);
  EXPECT_DOUBLE_EQ(window->progress_bar().get_fraction(), 0.5);
  ASSERT_TRUE(Open(server.Url("/botw")));
  EXPECT_DOUBLE_EQ(window->progress_bar().get_fraction(), 1.0);
}

TEST_F(WindowTest, APageNeverOpensAWindow) {
  server.Serve("/botw", R"(<title>botw</title>
    <a id="blank" href="/popup-link" target="_blank">new window</a>
    <script>window.addEventListener('load', () => { window.open('/popup-script'); });</script>)");
  ASSERT_TRUE(Open(server.Url("/botw")));
  RunScript("document.getElementById('blank').click(); window.open('/popup-late', 'x');");
  // There is no event to wait for when nothing should happen, so a fixed second gives a wrongly
  // opened window time to appear or send its request.
  RunFor(1.0);
  EXPECT_EQ(window->browser().CurrentUri(), server.Url("/botw"));
  for (const char* path : {"/popup-link", "/popup-script", "/popup-late"}) {
    EXPECT_EQ(server.Hits(path), 0) << path;
  }
  int windows = 0;
  // The toplevels can include hidden windows, so only visible ones count; the one left is the main
  // window.
  for (Gtk::Window* w : Gtk::Window::list_toplevels()) windows += w->get_visible() ? 1 : 0;
  EXPECT_EQ(windows, 1);
}

TEST_F(WindowTest, HelpMenuOpensTheMakersPagesInTheDesktopBrowser) {
  ASSERT_TRUE(Open(server.Url("/botw")));
  window->activate_action("win.online-help");
  window->activate_action("win.home-page");
  ASSERT_EQ(desktop.opened.size(), 2u);
  EXPECT_EQ(desktop.opened[0].uri, MakerOnlineHelpPage());
  EXPECT_EQ(desktop.opened[1].uri, MakerHomePage());
  EXPECT_EQ(desktop.opened[0].owner, window.get());
  EXPECT_NE(MakerOnlineHelpPage().find("/quillornhelp.html"), std::string::npos);
  // Gives the window's own view time to navigate, were it wrongly to follow the links itself.
  RunFor(0.2);
  EXPECT_EQ(window->browser().CurrentUri(), server.Url("/botw"));
}

TEST_F(WindowTest, AboutBoxClosesOnOkEnterAndEscapeAndItsLinkOpensTheHomePage) {
  // The 0 stands for the round that uses the link and the OK button. The casts give the list's
  // elements one type, without which it would not compile.
  for (guint key : {guint(GDK_KEY_Return), guint(GDK_KEY_Escape), 0u}) {
    window->activate_action("win.about");
    auto dialogs = OpenDialogs(*window);
    ASSERT_EQ(dialogs.size(), 1u);
    auto* about = dynamic_cast<AboutBox*>(dialogs[0]);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->get_title(), "About Quillorn");
    EXPECT_TRUE(about->get_modal());
    EXPECT_FALSE(about->get_resizable());
    if (key == 0) {
      about->OnSiteLinkClicked();
      // One entry also shows that the Enter and Escape rounds opened nothing.
      ASSERT_EQ(desktop.opened.size(), 1u);
      EXPECT_EQ(desktop.opened[0].uri, MakerHomePage());
      EXPECT_EQ(desktop.opened[0].owner, about);
      g_signal_emit_by_name(about->ok_button().gobj(), "clicked");
    } else {
      gboolean handled = FALSE;
      // The signal is emitted on the controller itself, so the test needs neither keyboard focus
      // nor a real key event; the handler's answer lands in `handled`.
      g_signal_emit_by_name(about->key_controller()->gobj(), "key-pressed", key, 0u,
                            GdkModifierType(0), &handled);
      EXPECT_TRUE(handled);
    }
    // A closed dialog is deleted only when idle, so the loop must run before the check and before
    // the next round counts dialogs.
    RunFor(0.05);
    EXPECT_TRUE(OpenDialogs(*window).empty()) << key;
  }
}

TEST_F(WindowTest, ExitClosesTheWindowEvenWhileAPageLoads) {
  server.Serve("/botw", "<title>slow</title><img src='/never'>");
  // Open would wait for the load to end, so the directory is chosen directly and the exit follows
  // without running the loop in between.
  window->directory_list().MakeCurrent(0);
  window->activate_action("win.exit");
  EXPECT_FALSE(window->get_visible());
}

}  // namespace
}  // namespace quillorn
