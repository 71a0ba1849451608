// The page's context menu on a real WebKit view: opened with a real right
// click and its items chosen with the pointer (X11), as a user does; what
// each item does is seen in the page, the clipboard and the server's requests.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/filling_window.h"
#include "support/hostile_server.h"
#include "support/pointer_click.h"

namespace quillorn {
namespace {

using testing::HostileServer;
using testing::WaitUntil;

constexpr const char* kLogin = R"html(<input name="title">
    <input type="password" name="password" value="typed"><a id="on" href="#">on</a>
    <p id="para" style="margin: 40px">Plain words of the page</p>)html";

// A 1x1 PNG, drawn larger.
constexpr const char* kImage =
    "data:image/png;base64,"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg"
    "==";

struct ShownItem {
  std::string label;  // without its mnemonic's underline
  bool enabled;
  GtkWidget* widget;
};

void CollectItems(GtkWidget* widget, std::vector<ShownItem>& items) {
  if (!gtk_widget_get_visible(widget)) return;
  if (g_strcmp0(G_OBJECT_TYPE_NAME(widget), "GtkModelButton") == 0) {
    gchar* text = nullptr;
    g_object_get(widget, "text", &text, nullptr);
    std::string label;
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
      if (*c != '_') label += *c;
    }
    g_free(text);
    items.push_back({label, gtk_widget_is_sensitive(widget) != FALSE, widget});
    return;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    CollectItems(child, items);
  }
}

std::string Labels(const std::vector<ShownItem>& items) {
  std::string labels;
  for (const ShownItem& item : items) {
    labels += (labels.empty() ? "" : "|") + item.label + (item.enabled ? "" : "(off)");
  }
  return labels;
}

// The clipboard's text as the desktop has it ("" when it holds none).
std::string ClipboardText() {
  struct Read {
    bool done = false;
    std::string text;
  } read;
  gdk_clipboard_read_text_async(
      gdk_display_get_clipboard(gdk_display_get_default()), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* r = static_cast<Read*>(data);
        gchar* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, nullptr);
        if (text != nullptr) r->text = text;
        g_free(text);
        r->done = true;
      },
      &read);
  WaitUntil([&] { return read.done; }, 5);
  return read.text;
}

void SetClipboard(const char* text) {
  gdk_clipboard_set_text(gdk_display_get_clipboard(gdk_display_get_default()), text);
}

class PageMenuTest : public testing::FillingWindowTest {
 protected:
  void SetUp() override {
    if (!testing::DisplayIsX11()) GTEST_SKIP() << "the pointer is moved through the X server";
    FillingWindowTest::SetUp();
    state.ActiveProfile = {"My Shop",   "http://shop.example/", "Hand-made things.",        "shop",
                           "Ann Owner", "ann@shop.example",     "http://shop.example/links"};
    state.ActiveChoices.Password = "pw-1";
  }
  void TearDown() override {
    if (GtkWidget* menu = ShownMenu()) gtk_popover_popdown(GTK_POPOVER(menu));
    FillingWindowTest::TearDown();
  }

  // The page's context menu while it is shown: the popover over the view.
  GtkWidget* ShownMenu() {
    GtkWidget* view = window->browser().widget().gobj();
    for (GtkWidget* child = gtk_widget_get_first_child(view); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
      if (GTK_IS_POPOVER(child) && gtk_widget_get_mapped(child)) return child;
    }
    return nullptr;
  }
  std::vector<ShownItem> Items() {
    std::vector<ShownItem> items;
    if (GtkWidget* menu = ShownMenu()) CollectItems(menu, items);
    return items;
  }
  // Right-clicks the middle of the page's element `selector` and returns the
  // items of the menu that opens.
  std::vector<ShownItem> OpenMenuOn(const std::string& selector) {
    const std::string box = Page("(() => { const r = document.querySelector('" + selector +
                                 "').getBoundingClientRect();"
                                 " return Math.round(r.x + r.width / 2) + ' ' +"
                                 " Math.round(r.y + r.height / 2); })()");
    double x = 0, y = 0;
    EXPECT_EQ(std::sscanf(box.c_str(), "%lf %lf", &x, &y), 2) << box;
    std::string error;
    EXPECT_TRUE(testing::ClickAt(window->browser().widget().gobj(), x, y, &error, 3)) << error;
    // Shown, and laid out: each item has its place.
    EXPECT_TRUE(WaitUntil(
        [&] {
          const std::vector<ShownItem> items = Items();
          return !items.empty() && gtk_widget_get_width(items.back().widget) > 0;
        },
        10))
        << "no menu on " << selector << ": " << Labels(Items());
    return Items();
  }
  // Chooses the shown menu's item `label` with the pointer.
  void Choose(const std::string& label) {
    for (const ShownItem& item : Items()) {
      if (item.label != label) continue;
      ASSERT_TRUE(item.enabled) << label;
      std::string error;
      ASSERT_TRUE(testing::ClickAt(item.widget, gtk_widget_get_width(item.widget) / 2.0,
                                   gtk_widget_get_height(item.widget) / 2.0, &error))
          << error;
      EXPECT_TRUE(WaitUntil([&] { return ShownMenu() == nullptr; }, 5)) << label;
      return;
    }
    FAIL() << "no item " << label << " in " << Labels(Items());
  }
  // Chooses `label` from the menu on `selector` and waits for the fill of
  // the page it leads to.
  void ChooseAndWaitForFill(const std::string& selector, const std::string& label) {
    OpenMenuOn(selector);
    reports.clear();
    Choose(label);
    EXPECT_TRUE(WaitUntil([&] { return !reports.empty(); })) << label;
  }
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
  std::string Shown() { return window->browser().CurrentUri(); }
};

// Only the browser's and the editing items are offered, whatever was clicked:
// nothing that opens a window, downloads, prints, inspects or searches.
TEST_F(PageMenuTest, OffersOnlyItsOwnItemsForEachKindOfClick) {
  OpenAndFill(std::string(R"html(<a id="link" href="/target">a link</a>
      <p><img id="img" src=")html") +
              kImage + R"html(" width="60" height="60"></p>
      <p><a id="imglink" href="/t2"><img src=")html" +
              kImage +
              R"html(" width="60" height="60"></a></p>
      <p><input id="box" value="some text"></p>
      <p id="para" style="margin: 20px">Plain words of the page</p>
      <p><span id="chosen">Chosen</span></p>)html");
  // A word of the page selected (the right click is within it).
  ASSERT_EQ(Page("getSelection().selectAllChildren(document.getElementById('chosen'));"
                 " getSelection().toString()"),
            "Chosen");
  // The help page shown before is the page before this one; the fill wrote
  // nothing there is to undo.
  const std::string nav = "Back|Forward(off)|Reload|Stop(off)|Fill Again|Undo Fill(off)";
  struct Case {
    const char* selector;
    std::string labels;
  };
  // Selected text first, while it is selected.
  for (const Case& c : {
           Case{"#chosen", "Copy|" + nav},
           Case{"#link", "Copy Link Address|" + nav},
           Case{"#img", nav},
           Case{"#imglink", "Copy Link Address|" + nav},
           Case{"#box", "Cut(off)|Copy(off)|Paste|Select All|" + nav},
           Case{"#para", nav},
       }) {
    EXPECT_EQ(Labels(OpenMenuOn(c.selector)), c.labels) << c.selector;
    if (GtkWidget* menu = ShownMenu()) gtk_popover_popdown(GTK_POPOVER(menu));
    ASSERT_TRUE(WaitUntil([&] { return ShownMenu() == nullptr; }, 5));
  }
}

TEST_F(PageMenuTest, EditingItemsWorkOnATextBoxAndTheClipboard) {
  OpenAndFill(R"html(<p><input id="box" value="hello world" size="40"></p>)html");
  const std::string box = "document.getElementById('box')";
  Page(box + ".focus(); " + box + ".setSelectionRange(0, 0); 'focused'");

  OpenMenuOn("#box");
  Choose("Select All");
  EXPECT_TRUE(WaitUntil(
      [&] { return Page(box + ".selectionStart + '-' + " + box + ".selectionEnd") == "0-11"; }));

  SetClipboard("before");
  OpenMenuOn("#box");
  Choose("Copy");
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == "hello world"; }, 10)) << ClipboardText();
  EXPECT_EQ(Page(box + ".value"), "hello world");

  SetClipboard("before");
  OpenMenuOn("#box");
  Choose("Cut");
  EXPECT_TRUE(WaitUntil([&] { return Page(box + ".value").empty(); }));
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == "hello world"; }, 10)) << ClipboardText();

  SetClipboard("pasted words");
  OpenMenuOn("#box");
  Choose("Paste");
  EXPECT_TRUE(WaitUntil([&] { return Page(box + ".value") == "pasted words"; }))
      << Page(box + ".value");
}

TEST_F(PageMenuTest, CopyLinkAddressPutsTheLinksAddressOnTheClipboard) {
  OpenAndFill(R"html(<p><a id="link" href="/target?x=1&amp;y=2">a link</a></p>)html");
  SetClipboard("before");
  OpenMenuOn("#link");
  Choose("Copy Link Address");
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == server.Url("/target?x=1&y=2"); }, 10))
      << ClipboardText();
  EXPECT_EQ(Shown(), server.Url("/botw/submit"));  // the link was not followed
  EXPECT_EQ(server.Hits("/target"), 0);
}

// Back, Forward and Reload load their pages again from the server, each
// filled by the rule of its site: the password only on the directory's.
TEST_F(PageMenuTest, BackForwardAndReloadLoadTheirPagesAndKeepThePasswordRule) {
  server.Serve("/login", kLogin);  // reached as localhost: another site
  OpenAndFill(kLogin);
  EXPECT_EQ(Password(), "<password>");
  Follow(server.LocalhostUrl("/login"));
  EXPECT_EQ(Password(), "typed");

  EXPECT_EQ(Labels(OpenMenuOn("#para")), "Back|Forward(off)|Reload|Stop(off)|Fill Again|Undo Fill");
  int before = server.Hits("/botw/submit");
  reports.clear();
  Choose("Back");
  EXPECT_TRUE(WaitUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(Shown(), server.Url("/botw/submit"));
  EXPECT_EQ(server.Hits("/botw/submit"), before + 1);
  EXPECT_EQ(Password(), "<password>");

  EXPECT_EQ(Labels(OpenMenuOn("#para")), "Back|Forward|Reload|Stop(off)|Fill Again|Undo Fill");
  before = server.Hits("/login");
  reports.clear();
  Choose("Forward");
  EXPECT_TRUE(WaitUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(Shown(), server.LocalhostUrl("/login"));
  EXPECT_EQ(server.Hits("/login"), before + 1);
  EXPECT_EQ(Password(), "typed");

  before = server.Hits("/login");
  ChooseAndWaitForFill("#para", "Reload");
  EXPECT_EQ(server.Hits("/login"), before + 1);
  EXPECT_EQ(Shown(), server.LocalhostUrl("/login"));
  EXPECT_EQ(Password(), "typed");
}

// Fill Again writes the page from the profile of now; Undo Fill puts back
// what that fill changed, and then has nothing to undo.
TEST_F(PageMenuTest, FillAgainAndUndoFillFromTheMenu) {
  OpenAndFill(kLogin);
  state.ActiveProfile.Title = "Other Shop";
  ChooseAndWaitForFill("#para", "Fill Again");
  EXPECT_EQ(Page("document.querySelector('[name=title]').value"), "Other Shop");
  OpenMenuOn("#para");
  Choose("Undo Fill");
  EXPECT_TRUE(
      WaitUntil([&] { return Page("document.querySelector('[name=title]').value") == "My Shop"; }));
  EXPECT_EQ(Labels(OpenMenuOn("#para")),
            "Back|Forward(off)|Reload|Stop(off)|Fill Again|Undo Fill(off)");
}

// A page is shown while its image still loads from a server that never
// answers: Stop ends the load.
TEST_F(PageMenuTest, StopEndsALoadInProgress) {
  HostileServer silent(HostileServer::Kind::kSilent);
  server.Serve("/botw/submit",
               std::string(kLogin) + "<img src=\"" + silent.Url("picture.png") + "\">");
  window->directory_list().MakeCurrent(0);
  ASSERT_TRUE(
      WaitUntil([&] { return Page("String(!!document.getElementById('para'))") == "true"; }));
  testing::RunFor(0.5);
  ASSERT_TRUE(window->browser().IsLoading()) << "the image was answered";
  // Neither fill item acts while the page loads.
  EXPECT_EQ(Labels(OpenMenuOn("#para")),
            "Back|Forward(off)|Reload|Stop|Fill Again(off)|Undo Fill(off)");
  Choose("Stop");
  EXPECT_TRUE(WaitUntil([&] { return !window->browser().IsLoading(); }, 5));
  EXPECT_EQ(Shown(), server.Url("/botw/submit"));
  EXPECT_THAT(Labels(OpenMenuOn("#para")),
              ::testing::StartsWith("Back|Forward(off)|Reload|Stop(off)|Fill Again|"));
}

}  // namespace
}  // namespace quillorn
