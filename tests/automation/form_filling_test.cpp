// Filling real pages in a real WebKit view: every page that finishes loading
// is filled from the active profile by the web-process extension.
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "profiles/profile_file.h"
#include "profiles/profile_list_dialog.h"
#include "support/filling_window.h"
#include "widgets/modal.h"

namespace quillorn {
namespace {

using testing::EvaluateInPage;
using testing::LocalHttpServer;
using testing::RunFor;
using testing::WaitUntil;

SiteProfile Shop() {
  return {"My Shop",
          "http://shop.example/",
          "Hand-made things.\r\nShipped worldwide.",
          "shop, crafts",
          "Ann Owner",
          "ann@shop.example",
          "http://shop.example/links.html"};
}

// Reads every field back as "name=value;" and every list as "name=[i,j];".
constexpr const char* kReadBack = R"html(
  (function read(doc) {
    let out = '';
    for (const e of doc.querySelectorAll('input,textarea,select')) {
      if (e.tagName === 'SELECT') {
        out += (e.name || e.id) + '=[' + [...e.options].filter(o => o.selected).map(o => o.index) + '];';
      } else {
        out += (e.name || e.id) + '=' + JSON.stringify(e.value) + ';';
      }
    }
    return out;
  })(document))html";

using FormFillingTest = testing::FillingWindowTest;

// `text` with every `password` in it shown as "<password>", so that no
// failure message spells a password out.
std::string Redacted(std::string text, const std::string& password) {
  for (size_t at = text.find(password); at != std::string::npos; at = text.find(password, at)) {
    text.replace(at, password.size(), "<password>");
  }
  return text;
}

TEST_F(FormFillingTest, ASubmissionFormIsFilledExactly) {
  state.ActiveProfile = Shop();
  const FillReport report = OpenAndFill(R"html(<form action="/sent" method="post">
      <input name="site_title"> <input name="url"> <textarea name="description"></textarea>
      <input name="keywords"> <input name="your_name"> <input name="contact_email">
      <input name="recip_url"> <input name="password" type="password" value="secret">
      <input name="category" value="kept"> <input name="backlink_code_text" value="kept">
      <input type="hidden" name="site_url" value="old">
      <select name="category_id"><option>Choose</option><optgroup label="Arts">
        <option>Crafts</option><option></option></optgroup><option>Shopping</option></select>
      <select name="url"><option>a</option><option>b</option></select>
      <select name="cat_aff" multiple><option>x</option><option></option><option>y</option></select>
    </form>)html");
  EXPECT_FALSE(report.ended_early) << report.failure;
  EXPECT_EQ(Page(kReadBack),
            "site_title=\"My Shop\";url=\"http://shop.example/\";"
            "description=\"Hand-made things.\\nShipped worldwide.\";keywords=\"shop, crafts\";"
            "your_name=\"Ann Owner\";contact_email=\"ann@shop.example\";"
            "recip_url=\"http://shop.example/links.html\";password=\"\";category=\"kept\";"
            "backlink_code_text=\"kept\";site_url=\"http://shop.example/\";"
            // A single-choice list ends on its last non-empty option; an
            // option group is not an option.
            "category_id=[3];url=[0];cat_aff=[0,2];");
  EXPECT_EQ(server.Hits("/sent"), 0);
}

TEST_F(FormFillingTest, APageLoadedBeforeAnyProfileIsChosenHasItsFieldsCleared) {
  OpenAndFill(R"html(<input name="title" value="typed"><input name="other" value="kept">)html");
  EXPECT_EQ(Page(kReadBack), "title=\"\";other=\"kept\";");

  // A newly chosen profile takes effect with the next page that loads.
  state.ActiveProfile = Shop();
  EXPECT_EQ(Page(kReadBack), "title=\"\";other=\"kept\";");
  OpenAndFill(R"html(<input name="title" value="typed">)html");
  EXPECT_EQ(Page(kReadBack), "title=\"My Shop\";");
}

TEST_F(FormFillingTest, TheChosenProfilesChoicesSelectItsCategoryAndGiveItsPassword) {
  const std::filesystem::path info = testing::TestProgramFiles().ProfileFolder();
  SiteProfile with = Shop();
  with.Title = "With choices";
  ASSERT_TRUE(WriteProfileFile(info, with, {"business", "partner a", ""}));
  // No keyring answers here: the password is held for this run.
  bool kept = false;
  state.Passwords->Keep("With choices", "s3cret", [&](const KeyringResult&) { kept = true; });
  ASSERT_TRUE(WaitUntil([&] { return kept; }));
  SiteProfile without = Shop();
  without.Title = "Without";
  ASSERT_TRUE(WriteProfileFile(info, without));
  // Chooses a profile as the user does: "Select...", the entry, "OK".
  auto choose = [&](int entry) {
    window->activate_action("win.select-profile");
    auto open = OpenDialogs(*window);
    ASSERT_EQ(open.size(), 1u);
    auto* dialog = dynamic_cast<ProfileListDialog*>(open[0]);
    ASSERT_NE(dialog, nullptr);
    dialog->profile_list().Select(entry);
    g_signal_emit_by_name(dialog->ok_button().gobj(), "clicked");
    RunFor(0.01);
  };
  const std::string page = R"html(
      <select name="category"><option>Arts</option><option>Business</option>
        <option>Business Services</option><option>Travel</option></select>
      <select name="subcategory" multiple><option>Arts</option><option>Business</option>
        <option>Business Services</option><option>Travel</option></select>
      <select name="affiliate"><option>Partner A</option><option>Partner B</option></select>
      <input type="password" name="password" value="typed">)html";

  choose(0);
  OpenAndFill(page);
  EXPECT_EQ(Redacted(Page(kReadBack), "s3cret"),
            "category=[2];subcategory=[1,2];affiliate=[0];password=\"<password>\";");

  // A profile without choices empties them: lists end on their last option
  // again, and the password field is cleared.
  choose(1);
  OpenAndFill(page);
  EXPECT_EQ(Redacted(Page(kReadBack), "s3cret"),
            "category=[3];subcategory=[0,1,2,3];affiliate=[1];password=\"\";");
}

TEST_F(FormFillingTest, SameOriginFramesAreFilledAndOtherOriginsAreNot) {
  LocalHttpServer other;  // another port: another origin
  // The foreign frame reports its own field to the page once the fill is done.
  other.Serve("/frame", R"html(<input name="title" value="foreign"><script>
      addEventListener('message', () => parent.postMessage(document.querySelector('input').value, '*'));
    </script>)html");
  server.Serve("/inner", R"html(<input name="email" value="">)html");
  state.ActiveProfile = Shop();
  const FillReport report = OpenAndFill(
      "<input name='title'><iframe id='same' src='/inner'></iframe>"
      "<iframe id='foreign' src='" +
      other.Url("/frame") + "'></iframe>");
  EXPECT_EQ(report.documents, 2u);
  EXPECT_EQ(Page(kReadBack), "title=\"My Shop\";");
  EXPECT_EQ(Page("document.getElementById('same').contentDocument.querySelector('input').value"),
            "ann@shop.example");
  Page(R"html(addEventListener('message', e => { window.foreignValue = e.data; });
      document.getElementById('foreign').contentWindow.postMessage('tell', '*'); 'asked')html");
  EXPECT_TRUE(WaitUntil([&] { return Page("String(window.foreignValue)") == "foreign"; }, 5))
      << Page("String(window.foreignValue)");
}

TEST_F(FormFillingTest, ThePasswordGoesToTheDirectorysSiteOnly) {
  state.ActiveProfile = Shop();
  state.ActiveChoices.Password = "pw-1";
  const std::string login = R"html(<input name="title">
      <input type="password" name="password" value="typed"><a href="#">on</a>
      <script>addEventListener('message', e => { if (e.data === 'tell') e.source.postMessage(
          document.querySelector('[name=password]').value, '*'); });</script>)html";
  LocalHttpServer same_site;  // 127.0.0.1 on another port: another origin, the same site
  same_site.Serve("/login", login);
  server.Serve("/inner", login);
  server.Serve("/login", login);  // reached as localhost: another site
  server.Redirect("/away", server.LocalhostUrl("/login"));
  auto read_back = [&] { return Redacted(Page(kReadBack), "pw-1"); };
  // Follows the page's link to `address` and waits for the new page's fill.
  auto follow = [&](const std::string& address) {
    reports.clear();
    Page("document.querySelector('a').href = '" + address + "';" +
         "document.querySelector('a').click(); 'followed'");
    EXPECT_TRUE(WaitUntil([&] { return !reports.empty(); })) << address;
  };

  // The directory's page and its frame of the same origin get the password;
  // a frame of another site, which the fill never enters, keeps its value.
  OpenAndFill(login + "<iframe id='same' src='/inner'></iframe><iframe id='other' src='" +
              server.LocalhostUrl("/login") + "'></iframe>");
  EXPECT_EQ(read_back(), "title=\"My Shop\";password=\"<password>\";");
  EXPECT_TRUE(Page("document.getElementById('same').contentDocument."
                   "querySelector('[name=password]').value") == "pw-1");
  Page(R"html(addEventListener('message', e => { window.otherValue = e.data; });
      document.getElementById('other').contentWindow.postMessage('tell', '*'); 'asked')html");
  EXPECT_TRUE(WaitUntil([&] { return Page("String(window.otherValue)") == "typed"; }, 5));

  // A link to another site: the page is filled but for its password field.
  follow(server.LocalhostUrl("/login"));
  EXPECT_EQ(read_back(), "title=\"My Shop\";password=\"typed\";");
  // A redirect from the directory's site to another: the same.
  OpenAndFill(login);
  follow(server.Url("/away"));
  EXPECT_EQ(Page("location.href"), server.LocalhostUrl("/login"));
  EXPECT_EQ(read_back(), "title=\"My Shop\";password=\"typed\";");
  // The directory's site on another port is the same site.
  OpenAndFill(login);
  follow(same_site.Url("/login"));
  EXPECT_EQ(read_back(), "title=\"My Shop\";password=\"<password>\";");
}

// A directory whose address has a backslash before an '@': the browser opens
// the host before it (127.0.0.1), where a strict reading would take the one
// after it (localhost, another site) for the directory's.
class BackslashDirectoryTest : public FormFillingTest {
 protected:
  std::string DirectoryAddress() override {
    return "http://127.0.0.1:" + Port() + "\\@localhost:" + Port() + "/botw/submit";
  }
  std::string Port() { return std::to_string(server.port()); }
};

TEST_F(BackslashDirectoryTest, ThePasswordGoesToTheHostTheBrowserOpened) {
  state.ActiveProfile = Shop();
  state.ActiveChoices.Password = "pw-2";
  const std::string login = R"html(<input name="title">
      <input type="password" name="password" value="typed"><a href="#">on</a>)html";
  server.Serve("/@localhost:" + Port() + "/botw/submit", login);
  server.Serve("/login", login);
  reports.clear();
  window->directory_list().MakeCurrent(0);
  ASSERT_TRUE(WaitUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(Page("location.host"), "127.0.0.1:" + Port());
  EXPECT_EQ(Redacted(Page(kReadBack), "pw-2"), "title=\"My Shop\";password=\"<password>\";");

  // The host after the '@' is another site: its page keeps its own value.
  reports.clear();
  Page("document.querySelector('a').href = '" + server.LocalhostUrl("/login") +
       "'; document.querySelector('a').click(); 'followed'");
  ASSERT_TRUE(WaitUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(Page("location.host"), "localhost:" + Port());
  EXPECT_EQ(Redacted(Page(kReadBack), "pw-2"), "title=\"My Shop\";password=\"typed\";");
}

TEST_F(FormFillingTest, PageScriptsNoticeTheFillButListsFireNothing) {
  state.ActiveProfile = Shop();
  OpenAndFill(R"html(<form action="/sent" id="f">
      <input name="title" id="t">
      <select name="category" onchange="document.getElementById('f').submit()">
        <option>a</option><option>b</option></select></form>
    <script>
      // A framework-style tracker: it remembers the last value it saw and
      // updates its state only from input events.
      const t = document.getElementById('t');
      window.seen = [];
      let last = t.value;
      t.addEventListener('input', () => { if (t.value !== last) { last = t.value; seen.push('input:' + t.value); } });
      t.addEventListener('change', () => seen.push('change'));
    </script>)html");
  EXPECT_EQ(Page("seen.join('|')"), "input:My Shop|change");
  EXPECT_EQ(Page("document.querySelector('select').selectedIndex"), "1");
  RunFor(0.5);
  EXPECT_EQ(server.Hits("/sent"), 0);
  EXPECT_EQ(window->browser().CurrentUri(), server.Url("/botw/submit"));
}

TEST_F(FormFillingTest, ControlsWhoseValueIsThePagesOwnAreLeftAlone) {
  state.ActiveProfile = Shop();
  const FillReport report = OpenAndFill(R"html(<form action="/sent">
      <input name="title">
      <input type="hidden" name="recaptcha_challenge_field" value="token">
      <textarea name="RECPR_TEXT" readonly>&lt;a href="http://dir.example"&gt;</textarea>
      <input type="submit" name="Back" value="Back">
      <input type="radio" name="description_style" value="short">
      <input type="checkbox" name="reciprocal_agree" value="yes">
      <input type="date" name="desired_date" value="2026-12-24">
      <input type="number" name="keyword_count" value="5">
      <input type="file" name="upload_url">
      <input type="hidden" name="site_url" value="old">
      <input name="email" disabled>
    </form>)html");
  EXPECT_FALSE(report.ended_early) << report.failure;
  EXPECT_EQ(Page(kReadBack),
            "title=\"My Shop\";recaptcha_challenge_field=\"token\";"
            "RECPR_TEXT=\"<a href=\\\"http://dir.example\\\">\";Back=\"Back\";"
            "description_style=\"short\";reciprocal_agree=\"yes\";desired_date=\"2026-12-24\";"
            "keyword_count=\"5\";upload_url=\"\";site_url=\"http://shop.example/\";"
            "email=\"ann@shop.example\";");
}

TEST_F(FormFillingTest, ValuesThatAreNotUtf8ArriveWithTheirBadBytesReplaced) {
  state.ActiveProfile = Shop();
  state.ActiveProfile.Title = "Caf\xe9 \xff";  // Latin-1 bytes from a file made elsewhere
  const FillReport report = OpenAndFill(R"html(<input name="title">)html");
  EXPECT_FALSE(report.ended_early) << report.failure;
  EXPECT_EQ(Page(kReadBack), "title=\"Caf\uFFFD \uFFFD\";");
}

TEST_F(FormFillingTest, APageThatMayRunNoScriptsIsFilledAllTheSame) {
  // Sent with a sandbox policy, the page's own scripts are off; such a page is
  // often the first document of its web process. The fill's scripts run in
  // the program's own world all the same. The test cannot read the page back
  // (WebKit refuses scripts from outside in such a document): the apply
  // script's count of writes made is the proof.
  state.ActiveProfile = Shop();
  std::vector<FillReport> late;
  window->signal_late_filled().connect([&](const FillReport& r) { late.push_back(r); });
  const FillReport report = OpenAndFill(
      R"html(<title>sandboxed</title><form action="/sent"><input name="title"><input name="email"></form>
        <script>document.title = 'scripts ran';</script>)html",
      20, "Content-Security-Policy: sandbox\r\n");
  // When such a page is the first document of its web process, the extension
  // may learn of its frame only once its controls join their form, after the
  // load's fill was asked for: the same values then fill them late.
  const auto written = [&] {
    std::size_t count = report.ended_early ? 0 : report.values_written;
    for (const FillReport& r : late) count += r.values_written;
    return count;
  };
  EXPECT_TRUE(WaitUntil([&] { return written() == 2; }, 5)) << report.failure;
  EXPECT_TRUE(WaitUntil([&] {
    return g_strcmp0(webkit_web_view_get_title(window->browser().view()), "sandboxed") == 0;
  }));
  RunFor(0.3);
  EXPECT_EQ(written(), 2u);  // once
}

}  // namespace
}  // namespace quillorn
