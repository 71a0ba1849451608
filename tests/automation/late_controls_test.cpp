// Controls that arrive after the load, in a real WebKit view: they are filled
// by the same rules, once each, and nothing the page or the user set is ever
// written over.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "support/filling_window.h"

namespace quillorn {
namespace {

using testing::LocalHttpServer;
using testing::RunFor;
using testing::WaitUntil;

// Opens small pages whose scripts add, move, rewrite or swap controls after the load, then reads
// the values back to see what was filled. A typical test lets OpenAndFill handle the document as
// loaded, lets a timer or a call through Page change it, and polls with PageShows until an
// expected value turns up. Where a control must stay untouched, another fillable one arrives along
// with it, and its value marks the moment when the first can be checked. The profile set in SetUp
// supplies the expected texts.
class LateControlsTest : public testing::FillingWindowTest {
 protected:
  void SetUp() override {
    // The values go in by position, so their order matters: the tests expect "Things" in
    // description, "shop" in keywords and "Ann" in your_name.
    state.ActiveProfile = {"My Shop",          "http://shop.example/",     "Things", "shop", "Ann",
                           "ann@shop.example", "http://shop.example/links"};
    // Runs after the profile is assigned, so the base set-up already finds it in place.
    FillingWindowTest::SetUp();
  }
  // Waits until `script` (in the page) gives `expected`; true if it did.
  bool PageShows(const std::string& script, const std::string& expected, double seconds = 10) {
    // The script runs afresh at each check and its result is compared as text. Scripts therefore
    // use ?. while an element may still be missing, and String() around numbers.
    return WaitUntil([&] { return Page(script) == expected; }, seconds);
  }
};

TEST_F(LateControlsTest, ControlsInsertedByScriptAreFilled) {
  OpenAndFill(R"html(<div id="step"></div><script>
      addEventListener('load', () => setTimeout(() => {
        document.getElementById('step').innerHTML =
          '<form><input name="title"><textarea name="description"></textarea>' +
          '<select name="category"><option>a</option><option>b</option></select>' +
          '<input type="checkbox" name="reciprocal_agree" value="yes"></form>';
      }, 200));
    </script>)html");
  // Only the title is waited for. One innerHTML assignment inserts all four controls, so the
  // checks below expect them to be handled together with it.
  EXPECT_TRUE(PageShows("document.querySelector('[name=title]')?.value", "My Shop"));
  EXPECT_EQ(Page("document.querySelector('[name=description]').value"), "Things");
  // A single-choice list starts at index 0, so 1 shows that an option was really chosen.
  EXPECT_EQ(Page("document.querySelector('select').selectedIndex"), "1");
  // The value is what the form would send for a ticked box, so profile text must not replace it.
  EXPECT_EQ(Page("document.querySelector('[type=checkbox]').value"), "yes");
}

TEST_F(LateControlsTest, WhatThePageSetAfterTheLoadIsNeverWrittenAgain) {
  // The page changes the filled title and moves it; then a new field arrives,
  // which is filled: the title keeps the page's value and hears no more input.
  OpenAndFill(R"html(<form id="f"><input name="title"></form><div id="other"></div><script>
      const t = document.querySelector('[name=title]');
      window.inputs = 0;
      t.addEventListener('input', () => window.inputs++);
      addEventListener('load', () => setTimeout(() => {
        t.value = 'set by the page';
        document.getElementById('other').appendChild(t);  // moved, not new
        const again = document.createElement('input');
        again.name = 'email';
        document.getElementById('f').appendChild(again);
      }, 100));
    </script>)html");
  // The email field arrives after the move, so once it is filled the late fill has run. Without
  // this wait, an untouched title would prove nothing.
  ASSERT_TRUE(PageShows("document.querySelector('[name=email]')?.value", "ann@shop.example"));
  // Leaves time for a belated second write to show up.
  RunFor(0.3);
  EXPECT_EQ(Page("document.querySelector('[name=title]').value"), "set by the page");
  // Assigning t.value from a script fires no input event, and neither does moving the element, so
  // the count stays at 1.
  EXPECT_EQ(Page("String(window.inputs)"), "1");  // the load fill's only
}

// Unlike a move within one task, the title is out of the document for 150 ms, so its removal and
// its return are seen as separate changes. The url field added right after it is the marker.
TEST_F(LateControlsTest, AControlRemovedAndInsertedAgainIsNotFilledTwice) {
  OpenAndFill(R"html(<form id="f"><input name="title"></form><script>
      addEventListener('load', () => setTimeout(() => {
        const t = document.querySelector('[name=title]');
        t.value = 'typed by the user';
        t.remove();
        setTimeout(() => {
          document.getElementById('f').appendChild(t);
          const marker = document.createElement('input');
          marker.name = 'url';
          document.getElementById('f').appendChild(marker);
        }, 150);
      }, 100));
    </script>)html");
  ASSERT_TRUE(PageShows("document.querySelector('[name=url]')?.value", "http://shop.example/"));
  EXPECT_EQ(Page("document.querySelector('[name=title]').value"), "typed by the user");
}

TEST_F(LateControlsTest, ADocumentRewrittenAfterItsFillIsFilledLate) {
  // document.open() after the load keeps the document (the engine tells of its
  // load again at close()): what is written, and what arrives after, is new.
  OpenAndFill(R"html(<form><input name="title"></form><script>
      window.rewrite = () => {
        document.open();
        document.write('<form id="f"><input name="title"><textarea name="description">' +
                       '</textarea></form><script>setTimeout(() => {' +
                       'const e = document.createElement("input"); e.name = "email";' +
                       'document.getElementById("f").appendChild(e); }, 300);</' + 'script>');
        document.close();
      };
    </script>)html");
  // The first fill must be over before the rewrite, or a filled title afterwards could be its
  // work.
  ASSERT_EQ(Page("document.querySelector('[name=title]').value"), "My Shop");
  Page("rewrite(); 'rewritten'");
  // This title is a new element with the same name as the old one, so having filled the earlier
  // one must not rule it out.
  EXPECT_TRUE(PageShows("document.querySelector('[name=title]')?.value", "My Shop"));
  EXPECT_EQ(Page("document.querySelector('[name=description]').value"), "Things");
  // Added by a timer 300 ms after the written script runs, so it is filled only if the rewritten
  // document is still being watched.
  EXPECT_TRUE(PageShows("document.querySelector('[name=email]')?.value", "ann@shop.example"));
}

// pushState changes the address without loading anything, so the new form comes with no load
// event.
TEST_F(LateControlsTest, AFormSwappedInAfterPushStateIsFilled) {
  OpenAndFill(
      R"html(<form id="one"><input name="title"><button id="next" type="button">Next</button></form>
    <script>
      document.getElementById('next').addEventListener('click', () => {
        history.pushState({step: 2}, '', '/botw/submit/step2');
        document.body.innerHTML = '<form id="two"><input name="your_name"><input name="url"></form>';
      });
    </script>)html");
  EXPECT_EQ(Page("document.querySelector('[name=title]').value"), "My Shop");
  // click() runs the handler before it returns, so the second form is already in the page when
  // polling starts.
  Page("document.getElementById('next').click(); 'clicked'");
  EXPECT_TRUE(PageShows("document.querySelector('[name=your_name]')?.value", "Ann"));
  EXPECT_EQ(Page("document.querySelector('[name=url]').value"), "http://shop.example/");
  EXPECT_EQ(Page("location.pathname"), "/botw/submit/step2");
}

TEST_F(LateControlsTest, AFrameAddedLaterIsFilledWhenOfTheSameOrigin) {
  LocalHttpServer other;  // another port: another origin
  // The parent page cannot read a document of another origin, so the frame reports its own field's
  // value when it gets a message.
  other.Serve("/frame", R"html(<input name="title" value="foreign"><script>
      addEventListener('message', () => parent.postMessage(document.querySelector('input').value, '*'));
    </script>)html");
  server.Serve("/inner", R"html(<input name="email">)html");
  OpenAndFill(R"html(<p>frames arrive later</p><script>
      addEventListener('load', () => setTimeout(() => {
        for (const [id, src] of [['same', '/inner'], ['foreign', ')html" +
              other.Url("/frame") + R"html(']]) {
          const f = document.createElement('iframe');
          f.id = id;
          f.src = src;
          document.body.appendChild(f);
        }
      }, 100));
    </script>)html");
  // Each ?. covers one stage still to come: the frame element, its document, then the field
  // inside.
  EXPECT_TRUE(
      PageShows("document.getElementById('same')?.contentDocument?.querySelector('input')?.value",
                "ann@shop.example"));
  // The listener is added before the question is posted, so the answer cannot be missed.
  Page(R"html(addEventListener('message', e => { window.foreignValue = e.data; });
      document.getElementById('foreign').contentWindow.postMessage('tell', '*'); 'asked')html");
  EXPECT_TRUE(PageShows("String(window.foreignValue)", "foreign", 5));
}

// A span arrives about every 3 ms, so waiting for the page to fall quiet would never end. At 10
// children a nameless input becomes the 11th; nine more spans make 20 and bring the next one.
TEST_F(LateControlsTest, APageThatNeverStopsChangingStillGetsItsLateFieldFilled) {
  OpenAndFill(R"html(<div id="ticker"></div><form id="f"></form><script>
      const ticker = document.getElementById('ticker');
      setInterval(() => {
        ticker.appendChild(document.createElement('span'));
        // Now and then a control that is not filled either: the watchers see
        // controls all the time.
        if (ticker.childElementCount % 10 === 0) ticker.appendChild(document.createElement('input'));
      }, 3);
      addEventListener('load', () => setTimeout(() => {
        const late = document.createElement('input');
        late.name = 'keywords';
        document.getElementById('f').appendChild(late);
      }, 200));
    </script>)html");
  EXPECT_TRUE(PageShows("document.querySelector('[name=keywords]')?.value", "shop", 5));
  EXPECT_TRUE(testing::Responsive());
}

}  // namespace
}  // namespace quillorn
