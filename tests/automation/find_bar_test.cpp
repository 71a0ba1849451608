// The find bar over a real WebKit view, opened and typed into with the keys
// a user presses (X11).
#include <string>

#include <gtest/gtest.h>

#include "support/filling_window.h"
#include "support/pointer_click.h"

namespace quillorn {
namespace {

using testing::WaitUntil;

class FindBarTest : public testing::FillingWindowTest {
 protected:
  void SetUp() override {
    if (!testing::DisplayIsX11()) GTEST_SKIP() << "keys are typed through the X server";
    FillingWindowTest::SetUp();
  }
  void Press(const std::string& keys) {
    std::string error;
    ASSERT_TRUE(testing::PressKeys(GTK_WIDGET(window->gobj()), keys, &error)) << error;
  }
  bool FocusIn(Gtk::Widget& area) {
    Gtk::Widget* focus = window->get_focus();
    return focus != nullptr && (focus == &area || focus->is_ancestor(area));
  }
  // The id of the page's element that holds the selection.
  std::string Selected() {
    return Page(
        "(() => { const n = getSelection().anchorNode; "
        "return n ? n.parentElement.id : 'none'; })()");
  }
  std::string Status() { return window->find_bar().status(); }
};

TEST_F(FindBarTest, FindsAsTypedCountsStepsBothWaysAndCloses) {
  OpenAndFill(R"html(<p id="a">Apple pie</p><p id="b">an apple tree</p>
      <p id="c">APPLE</p><p id="d">pear</p>)html");
  FindBar& bar = window->find_bar();
  window->browser().widget().grab_focus();
  Press("ctrl+f");
  ASSERT_TRUE(WaitUntil([&] { return bar.is_open() && FocusIn(bar.entry()); }, 5));

  // Letter case is ignored; the count follows the text as it is typed.
  Press("p");
  EXPECT_TRUE(WaitUntil([&] { return Status() == "8 matches"; }, 5)) << Status();
  Press("i");
  EXPECT_TRUE(WaitUntil([&] { return Status() == "1 match"; }, 5)) << Status();
  Press("BackSpace BackSpace a p p l e");
  EXPECT_TRUE(WaitUntil([&] { return Status() == "3 matches"; }, 5)) << Status();
  // A match is selected; Enter goes on to the next one and wraps around
  // after the last, Shift+Enter goes back.
  const std::string order = "abc";
  ASSERT_TRUE(WaitUntil(
      [&] { return Selected().size() == 1 && order.find(Selected()) != std::string::npos; }, 5))
      << Selected();
  size_t at = order.find(Selected());
  for (int step = 0; step < 3; ++step) {
    at = (at + 1) % 3;
    Press("Return");
    EXPECT_TRUE(WaitUntil([&] { return Selected() == order.substr(at, 1); }, 5))
        << step << ": " << Selected();
  }
  at = (at + 2) % 3;
  Press("shift+Return");
  EXPECT_TRUE(WaitUntil([&] { return Selected() == order.substr(at, 1); }, 5)) << Selected();
  EXPECT_EQ(Status(), "3 matches");

  Press("x");
  EXPECT_TRUE(WaitUntil([&] { return Status() == "Not found"; }, 5)) << Status();

  // Escape closes the bar and gives the focus back to the page.
  Press("Escape");
  EXPECT_TRUE(WaitUntil([&] { return !bar.is_open(); }, 5));
  EXPECT_TRUE(WaitUntil([&] { return FocusIn(window->browser().widget()); }, 5));

  // Ctrl+F from the list opens it again, with the last text selected.
  window->directory_list().grab_focus();
  Press("ctrl+f");
  ASSERT_TRUE(WaitUntil([&] { return bar.is_open() && FocusIn(bar.entry()); }, 5));
  EXPECT_EQ(bar.entry().get_text(), "applex");
  Press("p e a r Return");
  EXPECT_TRUE(WaitUntil([&] { return Status() == "1 match" && Selected() == "d"; }, 5))
      << Status() << " " << Selected();
  Press("Escape");
  EXPECT_TRUE(WaitUntil([&] { return !bar.is_open(); }, 5));
  EXPECT_TRUE(WaitUntil([&] { return FocusIn(window->browser().widget()); }, 5));
}

}  // namespace
}  // namespace quillorn
