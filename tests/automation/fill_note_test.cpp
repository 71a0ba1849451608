// What the user sees of a fill in a real WebKit view: the note over the page,
// the engine's autofill look of the boxes the fill wrote, the focus on the
// first required box left empty, Fill Again and Undo Fill.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "support/filling_window.h"

namespace quillorn {
namespace {

using testing::EvaluateInPage;
using testing::RunFor;
using testing::WaitUntil;

SiteProfile Shop() {
  return {"My Shop",          "http://shop.example/",     "Things", "shop", "Ann",
          "ann@shop.example", "http://shop.example/links"};
}

// A form of four boxes the rules write, a text area, a list and a box they
// leave alone; each control counts the events it hears, in order.
constexpr const char* kForm = R"html(<form>
    <input name="title"><input name="url" value="http://old.example/">
    <input type="email" name="email"><input name="keywords" value="shop">
    <textarea name="description"></textarea>
    <select name="category"><option>none</option><option>shop things</option></select>
    <input name="phone"><input type="checkbox" name="agree">
  </form><script>
    window.heard = [];
    for (const e of document.querySelectorAll('input,textarea,select')) {
      for (const type of ['input', 'change']) {
        e.addEventListener(type, () => window.heard.push(e.name + ':' + type));
      }
    }
  </script>)html";

class FillNoteTest : public testing::FillingWindowTest {
 protected:
  void SetUp() override {
    state.ActiveProfile = Shop();
    state.ActiveChoices.CategoryOption = "things";
    state.ProfileChosen = true;
    FillingWindowTest::SetUp();
    window->signal_undone().connect([this](const UndoReport& r) { undos.push_back(r); });
  }
  // What the note says while it is shown ("" when it is hidden).
  std::string Note() {
    return window->fill_note().get_visible() ? window->fill_note().text() : std::string();
  }
  // Evaluates `script` in a script world of the test's own, where neither the
  // page's nor the fill's scripts run.
  std::string InTestWorld(const std::string& script) {
    return EvaluateInPage(window->browser().view(), script, 10, "quillorn-test");
  }
  std::string AutoFilled() {
    return InTestWorld(
        "[...document.querySelectorAll('input,textarea')]"
        ".filter(e => e.matches(':autofill')).map(e => e.name).join(',')");
  }
  // Clicks the control named `name` with the real pointer until the page
  // gives it the focus: the window's first click may go to making it active.
  void ClickToFocus(const std::string& name) {
    for (int tries = 0; tries < 3; ++tries) {
      ClickElement("[name=" + name + "]");
      if (WaitUntil([&] { return Page("document.activeElement.name") == name; }, 2)) return;
    }
    ADD_FAILURE() << "the click gave " << name << " no focus";
  }
  UndoReport Undo() {
    undos.clear();
    window->UndoFill(false);
    EXPECT_TRUE(WaitUntil([&] { return !undos.empty(); })) << "no undo";
    return undos.empty() ? UndoReport{} : undos.front();
  }

  std::vector<UndoReport> undos;
};

TEST_F(FillNoteTest, TheNoteSaysHowManyBoxesTheFillChangedAndFromWhichProfile) {
  const FillReport report = OpenAndFill(kForm);
  // title, url, email and the text area change; keywords held its value
  // already; the list's choice changes.
  EXPECT_EQ(report.boxes_changed, 5u);
  EXPECT_EQ(Note(), "Filled 5 boxes from “My Shop”");
  EXPECT_EQ(report.required_empty, 0u);
}

TEST_F(FillNoteTest, TheWrittenInputsWearTheAutofillLookUntilTheUserTypes) {
  if (!testing::DisplayIsX11()) GTEST_SKIP() << "the user's typing goes through the X server";
  OpenAndFill(kForm);
  // Text areas and lists are not marked by the engine; a box written with the
  // value it held, neither.
  EXPECT_EQ(AutoFilled(), "title,url,email");
  // The page hears each write's events as before: "input", then "change".
  EXPECT_EQ(Page("window.heard.join(' ')"),
            "title:input title:change url:input url:change email:input email:change "
            "keywords:input keywords:change description:input description:change");
  ClickToFocus("url");
  std::string error;
  ASSERT_TRUE(testing::PressKeys(window->browser().widget().gobj(), "End x", &error)) << error;
  EXPECT_TRUE(WaitUntil([&] { return AutoFilled() == "title,email"; }, 5)) << AutoFilled();
  EXPECT_EQ(Page("document.querySelector('[name=url]').value"), "http://shop.example/x");
}

TEST_F(FillNoteTest, APasswordLeftOutForAnotherSiteIsTold) {
  state.ActiveChoices.Password = "pw-1";
  server.Serve("/login", R"html(<input name="title"><input type="password" name="password">)html");
  server.Redirect("/botw/submit", server.LocalhostUrl("/login"));
  reports.clear();
  window->directory_list().MakeCurrent(0);
  ASSERT_TRUE(WaitUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports.front().passwords_withheld, 1u);
  EXPECT_EQ(Note(), "Filled 1 box from “My Shop”; password not given: another site");
  EXPECT_EQ(Page("document.querySelector('[name=password]').value"), "");
}

TEST_F(FillNoteTest, RequiredBoxesLeftEmptyAreToldAndTheFirstHasTheFocus) {
  const FillReport report = OpenAndFill(R"html(<form>
      <input name="title" required>
      <p style="height: 3000px">Read this first.</p>
      <input name="hidden_code" required style="display: none">
      <input name="phone" required><input name="city" required>
      <input type="radio" name="plan" value="a" required><input type="radio" name="plan" required>
      <select name="country" required><option value="">Choose</option><option>FR</option></select>
      <input type="checkbox" name="agree" required checked>
    </form>)html");
  // phone, city, the radio group and the list; the hidden box too, which
  // cannot take the focus.
  EXPECT_EQ(report.required_empty, 5u);
  EXPECT_EQ(Note(), "Filled 1 box from “My Shop”; 5 required boxes are empty");
  EXPECT_TRUE(WaitUntil([&] { return Page("document.activeElement.name") == "phone"; }, 5))
      << Page("document.activeElement.name");
  EXPECT_NE(Page("String(scrollY)"), "0");  // scrolled to it
}

TEST_F(FillNoteTest, ACaptchasAnswerBoxBeforeTheRequiredOnesHasTheFocus) {
  OpenAndFill(R"html(<input name="title"><input type="hidden" name="captcha_token" value="">
      <input name="captcha_answer"><input name="phone" required>)html");
  EXPECT_EQ(Page("document.activeElement.name"), "captcha_answer");
}

TEST_F(FillNoteTest, TheFocusTheUserMovedStays) {
  if (!testing::DisplayIsX11()) GTEST_SKIP() << "the user's click goes through the X server";
  // The page's box arrives after the user has clicked into another.
  OpenAndFill(R"html(<input name="search"><div id="later"></div><script>
      document.querySelector('[name=search]').addEventListener('focus', () =>
        setTimeout(() => { document.getElementById('later').innerHTML =
          '<input name="title"><input name="phone" required>'; }, 100));
    </script>)html");
  std::vector<FillReport> late;
  window->signal_late_filled().connect([&](const FillReport& r) { late.push_back(r); });
  ClickToFocus("search");
  ASSERT_TRUE(WaitUntil([&] { return !late.empty(); }));
  EXPECT_EQ(late.front().required_empty, 1u);
  EXPECT_EQ(Page("document.activeElement.name"), "search");
}

TEST_F(FillNoteTest, WithoutAProfileTheNoteSaysWhereOneIsChosen) {
  state.ActiveProfile = {};
  state.ProfileChosen = false;
  OpenAndFill(kForm);
  EXPECT_EQ(Note(), "No profile chosen: Information → Select...");
  // A page without a form gets no note.
  window->fill_note().set_visible(false);
  OpenAndFill("<p>Nothing to fill.</p>");
  EXPECT_EQ(Note(), "");
}

TEST_F(FillNoteTest, FillAgainWritesEveryBoxFromTheProfileChosenSince) {
  if (!testing::DisplayIsX11()) GTEST_SKIP() << "the keys go through the X server";
  OpenAndFill(kForm);
  Page("document.querySelector('[name=title]').value = 'typed'; 'ok'");
  state.ActiveProfile.Title = "Other Shop";
  state.ActiveProfile.OwnerEmail = "bob@other.example";
  reports.clear();
  window->browser().widget().grab_focus();
  std::string error;
  ASSERT_TRUE(testing::PressKeys(window->browser().widget().gobj(), "ctrl+shift+f", &error))
      << error;
  ASSERT_TRUE(WaitUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(Page("document.querySelector('[name=title]').value"), "Other Shop");
  EXPECT_EQ(Page("document.querySelector('[name=email]').value"), "bob@other.example");
  EXPECT_EQ(reports.front().boxes_changed, 2u);
  EXPECT_EQ(Note(), "Filled 2 boxes from “Other Shop”");
  // Undo puts back what Fill Again changed, not the load's fill.
  EXPECT_EQ(Undo(), (UndoReport{false, 2, 0}));
  EXPECT_EQ(Page("document.querySelector('[name=title]').value"), "typed");
  EXPECT_EQ(Page("document.querySelector('[name=email]').value"), "ann@shop.example");
}

TEST_F(FillNoteTest, UndoPutsBackWhatTheFillChangedButNotWhatTheUserChanged) {
  if (!testing::DisplayIsX11()) GTEST_SKIP() << "the user's typing goes through the X server";
  OpenAndFill(R"html(<form>
      <input name="title" value="page title"><input name="url"><input name="email">
      <textarea name="description">page text</textarea>
      <select name="category"><option>a</option><option selected>b</option>
        <option>shop things</option></select>
      <select name="affiliate_cat" multiple><option selected>x</option><option>things 1</option>
        <option>things 2</option></select>
      <input type="checkbox" name="agree">
    </form>)html");
  const std::string read = R"js([...document.querySelectorAll('input,textarea,select')].map(e =>
      e.name + '=' + (e.tagName === 'SELECT' ? [...e.selectedOptions].map(o => o.index).join('+')
                      : e.type === 'checkbox' ? e.checked : e.value)).join(' '))js";
  EXPECT_EQ(Page(read),
            "title=My Shop url=http://shop.example/ email=ann@shop.example "
            "description=Things category=2 affiliate_cat=0+1+2 agree=false");
  // The user types over the e-mail box and checks the box after the fill.
  ClickToFocus("email");
  std::string error;
  ASSERT_TRUE(testing::PressKeys(window->browser().widget().gobj(), "ctrl+a m i n e", &error))
      << error;
  ASSERT_TRUE(
      WaitUntil([&] { return Page("document.querySelector('[name=email]').value") == "mine"; }));
  Page("document.querySelector('[name=agree]').checked = true; 'ok'");
  EXPECT_EQ(Undo(), (UndoReport{false, 5, 1}));
  EXPECT_EQ(Page(read),
            "title=page title url= email=mine description=page text category=1 "
            "affiliate_cat=0 agree=true");
  // The boxes put back lose the autofill look, and the focus is where it was.
  EXPECT_EQ(AutoFilled(), "");
  EXPECT_EQ(Page("document.activeElement.name"), "email");
  // Nothing is left to undo.
  EXPECT_EQ(Undo(), (UndoReport{false, 0, 0}));
}

TEST_F(FillNoteTest, CtrlShiftZUndoesOutsideTextBoxesAndIsRedoInThem) {
  if (!testing::DisplayIsX11()) GTEST_SKIP() << "the keys go through the X server";
  OpenAndFill(R"html(<input name="title"><p id="para">Text</p><input name="phone">)html");
  std::string error;
  // In a text box the key is the box's own: nothing is undone.
  ClickToFocus("phone");
  undos.clear();
  ASSERT_TRUE(testing::PressKeys(window->browser().widget().gobj(), "ctrl+shift+z", &error))
      << error;
  ASSERT_TRUE(WaitUntil([&] { return !undos.empty(); }));
  EXPECT_TRUE(undos.front().in_text_box);
  EXPECT_EQ(Page("document.querySelector('[name=title]').value"), "My Shop");
  // Outside them it undoes the fill.
  ClickElement("#para");
  Page("document.activeElement.blur(); 'ok'");
  undos.clear();
  ASSERT_TRUE(testing::PressKeys(window->browser().widget().gobj(), "ctrl+shift+z", &error))
      << error;
  ASSERT_TRUE(WaitUntil([&] { return !undos.empty(); }));
  EXPECT_EQ(undos.front(), (UndoReport{false, 1, 0}));
  EXPECT_EQ(Page("document.querySelector('[name=title]').value"), "");
}

TEST_F(FillNoteTest, TheNoteGoesByItselfUnlessThePointerIsOnIt) {
  window->fill_note().set_seconds(1, 1);
  OpenAndFill(kForm);
  EXPECT_NE(Note(), "");
  EXPECT_TRUE(WaitUntil([&] { return Note().empty(); }, 5));
  if (!testing::DisplayIsX11()) return;  // the pointer is moved through the X server
  window->fill_note().set_seconds(3, 1);
  OpenAndFill(kForm);
  Gtk::Widget& note = window->fill_note();
  std::string error;
  ASSERT_TRUE(
      testing::ClickAt(note.gobj(), note.get_width() / 2.0, note.get_height() / 2.0, &error))
      << error;
  RunFor(4);
  EXPECT_NE(Note(), "") << "the note went from under the pointer";
  // The pointer leaves it for the page's blank corner.
  ASSERT_TRUE(testing::ClickAt(window->browser().widget().gobj(), 2, 300, &error)) << error;
  EXPECT_TRUE(WaitUntil([&] { return Note().empty(); }, 5));
}

}  // namespace
}  // namespace quillorn
