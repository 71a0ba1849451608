// The reading of a directory's page for a listing, over small pages and over
// pages that follow the markup of directory scripts in use
// (data/listing_pages/), and the page reader's listing mode as built.
#include "checks/listing_page.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quillorn {

// Readable failures.
void PrintTo(const SearchForm& form, std::ostream* os) {
  *os << (form.post ? "POST " : "GET ") << form.action << " query " << form.query_field << " {";
  for (const auto& [name, value] : form.fields) *os << " " << name << "=" << value;
  *os << " }";
}
// Both printers stand outside the unnamed namespace because GoogleTest finds PrintTo by
// argument-dependent lookup, which looks in the namespace of the type and does not go on into an
// unnamed one inside it.
void PrintTo(const ListingLink& link, std::ostream* os) {
  *os << link.address << " rel=" << link.rel;
}

namespace {

const ListingQuery kSite{"http://site.example/", "Blue Kites"};
// Default address of the pages read. Relative links resolve against it, so a link to index.php or
// with an empty address is the page itself.
constexpr char kPage[] = "http://dir.example/index.php";

using Fields = std::vector<std::pair<std::string, std::string>>;

ListingReading Read(const std::string& html, const std::string& page = kPage,
                    const ListingQuery& query = kSite) {
  return ReadListingPage(html, page, query);
}

std::string Body(const std::string& inside) { return "<html><body>" + inside + "</body></html>"; }

std::vector<std::string> Addresses(const std::vector<ListingLink>& links) {
  std::vector<std::string> addresses;
  for (const ListingLink& link : links) addresses.push_back(link.address);
  return addresses;
}

std::optional<SearchForm> FormOf(const std::string& inside, const std::string& page = kPage) {
  return Read(Body(inside), page).search_form;
}

struct FormCase {
  const char* what;
  std::string page;
  std::optional<SearchForm> form;
};

// A form that says search, for example in its class, role or address, wins over one that does not,
// even when it comes later. Failing that, a GET form with a single text box will do, but not a
// POST form. In a search form with several boxes, the one whose name, label or placeholder reads
// as a query takes the text. A form whose action leads off the directory's site is not taken.
TEST(ListingPage, FindsTheSearchFormAndWhatItSends) {
  // The second case shows what is sent. The text box kw loses its old value and is field 1, after
  // the hidden c, counted from 0. A list sends its selected option, or else its first, with blanks
  // collapsed, so sort sends "by date"; one without options, or a multiple one with none selected,
  // sends nothing. Unticked boxes, disabled fields, plain and reset buttons are left out, a ticked
  // box without a value sends on, and only the first of two submit buttons is sent.
  const FormCase cases[] = {
      {"a bare GET form with one box",
       "<form action='/find.php'><input name=q><input type=submit value=Go></form>",
       SearchForm{false, "http://dir.example/find.php", {{"q", ""}}, 0}},
      {"hidden fields, lists and choices as the page has them",
       "<form action='index.php' id=searchform>"
       "<input type=hidden name=c value=search><input type=text name=kw value='old'>"
       "<select name=cat><option value=1>One<option value=2 selected>Two</select>"
       "<select name=sort><option>  by  date </option><option>by name</select>"
       "<select name=empty></select><select name=none multiple><option value=x></select>"
       "<select name=many multiple><option selected>a<option>b<option value=c selected>C</select>"
       "<input type=checkbox name=exact value=1 checked><input type=checkbox name=any value=1>"
       "<input type=radio name=in value=t><input type=radio name=in value=d checked>"
       "<input type=checkbox name=flag checked><input type=text name=off disabled>"
       "<input type=number name=n value=10><input type=button name=b value=no>"
       "<input type=reset name=r><input type=submit name=go value='Find it'>"
       "<input type=submit name=other value=Other></form>",
       SearchForm{false,
                  "http://dir.example/index.php",
                  {{"c", "search"},
                   {"kw", ""},
                   {"cat", "2"},
                   {"sort", "by date"},
                   {"many", "a"},
                   {"many", "c"},
                   {"exact", "1"},
                   {"in", "d"},
                   {"flag", "on"},
                   {"n", "10"},
                   {"go", "Find it"}},
                  1}},
      {"two boxes: the one named as a query",
       "<form class='site-search' action='/s'><input name=location><input name=keywords>"
       "<button type=submit name=do value=1>Find</button></form>",
       SearchForm{
           false, "http://dir.example/s", {{"location", ""}, {"keywords", ""}, {"do", "1"}}, 1}},
      {"two boxes: the one whose label reads as a query",
       "<form role=search><label for=a>Where</label><input id=a name=a>"
       "<label for=b>Search for</label><input id=b name=b></form>",
       SearchForm{false, "http://dir.example/index.php", {{"a", ""}, {"b", ""}}, 1}},
      {"two boxes: the one whose placeholder reads as a query",
       "<form name=searchbox><input name=x placeholder='City'>"
       "<input name=y placeholder='Keywords...'><input type=image name=img src=go.png></form>",
       SearchForm{false,
                  "http://dir.example/index.php",
                  {{"x", ""}, {"y", ""}, {"img.x", "0"}, {"img.y", "0"}},
                  1}},
      {"a POST form that says search",
       "<form method=POST action='search.php'><input name=term>"
       "<input type=submit value='Search'></form>",
       SearchForm{true, "http://dir.example/search.php", {{"term", ""}}, 0}},
      {"a form saying search wins over an earlier bare one",
       "<form action=/jump><input name=page></form>"
       "<form action=/search/><input type=search name=s></form>",
       SearchForm{false, "http://dir.example/search/", {{"s", ""}}, 0}},
      {"a bare form is taken when no form says search",
       "<form method=post action=/vote><input name=v></form><form action=/go><input name=q></form>",
       SearchForm{false, "http://dir.example/go", {{"q", ""}}, 0}},
      {"the fragment of the action is left out",
       "<form action='/s.php?x=1#top'><input name=q></form>",
       SearchForm{false, "http://dir.example/s.php?x=1", {{"q", ""}}, 0}},
      {"an empty action is the page itself", "<form action=''><input name=q></form>",
       SearchForm{false, kPage, {{"q", ""}}, 0}},
      {"two boxes, none a query", "<form action=/s><input name=from><input name=to></form>",
       std::nullopt},
      {"a bare GET form with two boxes", "<form action=/s><input name=q><input name=where></form>",
       std::nullopt},
      {"a POST form that does not say search", "<form method=post><input name=q></form>",
       std::nullopt},
      {"a box without a name", "<form class=search><input type=text></form>", std::nullopt},
      {"an action on another site",
       "<form action='http://cse.other.example/search'><input name=q></form>", std::nullopt},
      {"an action that is no web address",
       "<form action='javascript:go()' class=search><input name=q></form>", std::nullopt},
      {"a dialog's form", "<form method=dialog><input name=q></form>", std::nullopt},
      {"an unknown method is GET", "<form method='put' action=/s><input name=q></form>",
       SearchForm{false, "http://dir.example/s", {{"q", ""}}, 0}},
      {"two boxes: the one in a label that reads as a query",
       "<form class=search><label>Town <input name=t></label>"
       "<label><span>Search terms</span> <input name=u></label></form>",
       SearchForm{false, "http://dir.example/index.php", {{"t", ""}, {"u", ""}}, 1}},
  };
  for (const FormCase& c : cases) {
    EXPECT_EQ(FormOf(c.page), c.form) << c.what;
  }
}

TEST(ListingPage, TakesNoFormThatLogsInSubscribesOrSubmits) {
  // Several of these say search and are refused all the same: one field for a password, an e-mail
  // address, a file or long text is enough, and so is a word for logging in, subscribing,
  // registering or adding a link in the id, name, action or button. Such words are found beside _
  // and - too, as in Sign_In and add_url.
  const char* denied[] = {
      "<form class=search method=post><input name=user><input type=password name=pw></form>",
      "<form class=search><input name=q><input type=email name=e></form>",
      "<form class=search><input name=q><input type=file name=f></form>",
      "<form class=search><input name=q><textarea name=t></textarea></form>",
      "<form id=newsletter-search><input name=q></form>",
      "<form action=/login.php><input name=q></form>",
      "<form name=Sign_In><input name=q></form>",
      "<form class=search><input name=q><input type=submit value='Subscribe'></form>",
      "<form action=/submit-link.php><input name=url></form>",
      "<form action=/add_url.php><input name=url></form>",
      "<form><input name=q><button>Add URL</button></form>",
      "<form action=/register><input name=q></form>",
      "<form action=/list><input name=email></form>",
      "<form action=/list><input name=q placeholder='Your e-mail'></form>",
      "<form action=/list><input name=username></form>",
  };
  for (const char* page : denied) {
    EXPECT_EQ(FormOf(page), std::nullopt) << page;
  }
  // The search form beside them is still found.
  EXPECT_EQ(FormOf("<form action=/newsletter.php method=post><input name=q></form>"
                   "<form action=/search.php><input name=q></form>")
                ->action,
            "http://dir.example/search.php");
}

// A base element moves relative actions: under /other/, ?q=x becomes /other/?q=x. The result must
// still lie on the directory's site, so a base on another site loses the form, while the same host
// with www is accepted. Two leading slashes keep the page's scheme, and backslashes count as
// slashes, as in a browser.
TEST(ListingPage, ResolvesTheActionAgainstThePageAndItsBase) {
  // Each case gives the address the page was served from, markup for its head, the form's action
  // and the full address expected, with nullptr where no form may be taken.
  const struct {
    const char* page;
    const char* head;
    const char* action;
    const char* expected;
  } cases[] = {
      {"http://dir.example/links/index.php", "", "search.php",
       "http://dir.example/links/search.php"},
      {"http://dir.example/links/index.php", "", "../search.php", "http://dir.example/search.php"},
      {"http://dir.example/links/", "<base href='http://dir.example/dir/'>", "search.php",
       "http://dir.example/dir/search.php"},
      {"http://dir.example/links/", "<base href='/other/'>", "?q=x",
       "http://dir.example/other/?q=x"},
      // An empty action is the page itself, whatever the base says.
      {"http://dir.example/links/", "<base href='/other/'>", "", "http://dir.example/links/"},
      {"http://dir.example/", "", "//www.dir.example/s", "http://www.dir.example/s"},
      {"https://dir.example/", "", "\\\\www.dir.example\\s", "https://www.dir.example/s"},
      {"http://dir.example/", "<base href='http://other.example/'>", "s.php", nullptr},
      {"http://dir.example/", "", "ftp://dir.example/s", nullptr},
  };
  for (const auto& c : cases) {
    // The action stands in single quotes, so no case may hold one. The class search makes sure
    // that the form is wanted, leaving its address to decide.
    const std::string html = std::string("<html><head>") + c.head + "</head><body><form action='" +
                             c.action + "' class=search><input name=q></form></body></html>";
    const auto form = Read(html, c.page).search_form;
    if (c.expected == nullptr) {
      EXPECT_EQ(form, std::nullopt) << c.action;
    } else {
      ASSERT_TRUE(form) << c.action;
      EXPECT_EQ(form->action, c.expected) << c.action;
    }
  }
}

TEST(ListingPage, MakesTheRequestAsABrowserSendsTheForm) {
  // Field 1, q, gets the searched text in place of its empty value. As in a browser, a GET form
  // replaces the query of its action, so old=1 disappears. Blanks become +, é goes as its two
  // UTF-8 bytes %C3%A9, and % as %25.
  const SearchForm get{
      false, "http://dir.example/s.php?old=1", {{"c", "a b"}, {"q", ""}, {"go", "Go!"}}, 1};
  const SearchRequest request = MakeSearchRequest(get, "http://site.example/a b?x=1&y=é%");
  EXPECT_FALSE(request.post);
  EXPECT_EQ(
      request.address,
      "http://dir.example/s.php?c=a+b&q=http%3A%2F%2Fsite.example%2Fa+b%3Fx%3D1%26y%3D%C3%A9%25"
      "&go=Go%21");
  EXPECT_EQ(request.body, "");

  // A POST form keeps the query of its action in the address and sends the fields as the body. A
  // real + has to go as %2B, since + stands for a blank.
  SearchForm post{
      true, "http://dir.example/index.php?act=search", {{"key word", "+"}, {"q", "x"}}, 1};
  const SearchRequest sent = MakeSearchRequest(post, "Blue Kites");
  EXPECT_TRUE(sent.post);
  EXPECT_EQ(sent.address, "http://dir.example/index.php?act=search");
  EXPECT_EQ(sent.body, "key+word=%2B&q=Blue+Kites");

  // A NUL byte is sent as any other.
  EXPECT_EQ(MakeSearchRequest(post, std::string("a\0b", 3)).body, "key+word=%2B&q=a%00b");
}

struct LinkCase {
  const char* what;
  std::string page;
  std::optional<ListingLink> listing;
  std::vector<std::string> results;
};

// Redirects are known by the site's address inside their own, even when it is encoded twice: %253A
// decodes to %3A and then to a colon. A link back to the search is no result: index.php?a=search
// repeats the hidden field of the form, while a=detail on the same script is a page of its own.
TEST(ListingPage, FindsTheListingAndTheDirectorysPagesOfIt) {
  // A link to the site itself or to a host below it is the listing, and the first one counts. Its
  // rel words are put in lower case and in a fixed order, so "ugc noopener sponsored" gives
  // "sponsored ugc". The directory's own links must name the site by its whole host, its address
  // or its title; mysite.example does not match. The fragment is dropped before repeats are
  // removed, so id=1#top is id=1 again.
  const LinkCase cases[] = {
      {"a link straight to the site, its rel words kept",
       "<a href='/about'>About</a><a href='https://www.site.example/page' rel='External NoFollow'>"
       "Blue Kites</a><a href='http://site.example/'>again</a>",
       ListingLink{"https://www.site.example/page", "nofollow"},
       {}},
      {"rel words in their order, others left out",
       "<a href='http://sub.site.example/' rel='ugc noopener sponsored'>x</a>",
       ListingLink{"http://sub.site.example/", "sponsored ugc"},
       {}},
      {"a relative link under a base on the site",
       "<base href='http://site.example/'><a href=x>x</a>",
       ListingLink{"http://site.example/x", ""},
       {}},
      {"the directory's pages naming the site, by its host, address or title",
       "<a href='detail.php?id=1'>site.example</a><a href='detail.php?id=2'>WWW.Site.Example</a>"
       "<a href='detail.php?id=3' title='Blue  Kites'>more</a>"
       "<a href='detail.php?id=4'>Visit http://site.example/ now</a>"
       "<a href='detail.php?id=5'>mysite.example</a><a href='detail.php?id=6'>site.example.org</a>"
       "<a href='detail.php?id=1#top'>site.example</a>",
       std::nullopt,
       {"http://dir.example/detail.php?id=1", "http://dir.example/detail.php?id=2",
        "http://dir.example/detail.php?id=3", "http://dir.example/detail.php?id=4"}},
      {"the directory's redirects to the site",
       "<a href='/out.php?url=http%3A%2F%2Fsite.example%2F'>visit</a>"
       "<a href='/go/http%253A%252F%252Fwww.site.example'>visit</a>"
       "<a href='/out.php?url=http%3A%2F%2Fsite.example.org%2F'>visit</a>",
       std::nullopt,
       {"http://dir.example/out.php?url=http%3A%2F%2Fsite.example%2F",
        "http://dir.example/go/http%253A%252F%252Fwww.site.example"}},
      {"at most five, never the page itself nor another site",
       "<a href=''>site.example</a><a href='http://other.example/'>site.example</a>"
       "<a href=/1>site.example</a><a href=/2>site.example</a><a href=/3>site.example</a>"
       "<a href=/4>site.example</a><a href=/5>site.example</a><a href=/6>site.example</a>",
       std::nullopt,
       {"http://dir.example/1", "http://dir.example/2", "http://dir.example/3",
        "http://dir.example/4", "http://dir.example/5"}},
      {"the directory's page beside its search, on the same script",
       "<form action='index.php'><input type=hidden name=a value=search><input name=q></form>"
       "<a href='index.php?a=search'>Blue Kites again</a>"
       "<a href='index.php?a=detail&amp;id=7'>Blue Kites</a>",
       std::nullopt,
       {"http://dir.example/index.php?a=detail&id=7"}},
      {"a short title names nothing", "<a href=/1>a</a>", std::nullopt, {}},

  };
  for (const LinkCase& c : cases) {
    const ListingReading reading = Read(Body(c.page));
    EXPECT_EQ(reading.listing, c.listing) << c.what;
    EXPECT_EQ(Addresses(reading.result_links), c.results) << c.what;
  }
  EXPECT_TRUE(
      Read(Body("<a href=/1>a</a>"), kPage, {"http://site.example/", "a"}).result_links.empty());
  // The page's own character set: the title in UTF-8 is named by the page's
  // windows-1252 quotes.
  const std::string windows_1252 =
      "<html><head><meta http-equiv='Content-Type' content='text/html; charset=windows-1252'>"
      "</head><body><a href=/k>\x93"
      "Blue\x94 Kites</a></body></html>";
  // Bytes 0x93 and 0x94 are curly quotes in windows-1252, and the title holds the same quotes as
  // three UTF-8 bytes each, so they match only if the page is converted first. The literals are
  // split after an escape that Blue follows, because B is a hexadecimal digit and would be read as
  // part of it.
  EXPECT_EQ(Addresses(Read(windows_1252, kPage,
                           {"http://site.example/",
                            "\xe2\x80\x9c"
                            "Blue\xe2\x80\x9d Kites"})
                          .result_links),
            std::vector<std::string>{"http://dir.example/k"});
}

// Such a page names the site in its box, its heading and its links, and taking that for a listing
// would report one that does not exist. The links here all lead back into the search: to the
// form's own script, or, as with keyword=site.example, to an address that carries the searched
// text.
TEST(ListingPage, TheSearchedAddressRepeatedIsNoListing) {
  // A result page that finds nothing but says what was searched, everywhere.
  const std::string page = Body(
      "<form action='/search.php' id=search><input name=q value='http://site.example/'>"
      "<input type=hidden name=in value=titles></form>"
      "<h1>Results for http://site.example/</h1><p>No listing matches site.example.</p>"
      "<a href='/search.php?q=http%3A%2F%2Fsite.example%2F&page=2'>http://site.example/</a>"
      "<a href='search.php'>Search site.example again</a>"
      "<a href='/index.php?keyword=site.example'>Blue Kites elsewhere</a>"
      "<a href='/search.php?in=all'>Search all of site.example</a>"
      "<a href='/search.php?q=site.example'>next</a>");
  const ListingReading reading =
      Read(page, "http://dir.example/search.php?q=http%3A%2F%2Fsite.example%2F");
  EXPECT_EQ(reading.listing, std::nullopt);
  EXPECT_TRUE(reading.result_links.empty());
  ASSERT_TRUE(reading.search_form);
}

TEST(ListingPage, FindsLinksThatLeadToASearch) {
  // A link counts by its text, its title or its address: adv.php by its title, site-search.html
  // and search2 by their addresses. Left out are the page itself, though its text is Search, and
  // the link to another site; adv.php#x is adv.php again once the fragment is gone.
  const ListingReading reading =
      Read(Body("<a href='/'>Home</a><a href='index.php'>Search</a><a href='/adv.php' "
                "title='Advanced search'>"
                "More</a><a href='http://other.example/search'>Search the web</a>"
                "<a href='/adv.php#x'>Search again</a><a href='/site-search.html'>Find</a>"
                "<a href='/search2'>x</a>"));
  EXPECT_EQ(reading.search_links, (std::vector<std::string>{"http://dir.example/adv.php",
                                                            "http://dir.example/site-search.html",
                                                            "http://dir.example/search2"}));
  EXPECT_EQ(reading.search_form, std::nullopt);
}

TEST(ListingPage, TellsABotCheckFromADirectoryWithACaptcha) {
  // Some titles settle it alone, even with 5000 characters and four links below them. Access
  // denied does not: it needs a sign of a bot service in the body, or it may be the site's own
  // refusal. A captcha means a bot check only on a page with little else, so neither the
  // submission form among its links nor the page with 3000 characters of text is a challenge.
  const struct {
    const char* what;
    std::string html;
    bool challenge;
  } cases[] = {
      {"a wall's title", "<title>Just a moment...</title><body>Checking</body>", true},
      {"another wall's title",
       "<title>Attention Required! | Cloudflare</title><body>" + std::string(5000, 'x') +
           "<a href=/a>a</a><a href=/b>b</a><a href=/c>c</a><a href=/d>d</a></body>",
       true},
      {"access denied by a bot service",
       "<title>Access denied</title><body>Error 1020. Ray ID: 1 &middot; Cloudflare</body>", true},
      {"access denied by the site itself",
       "<title>Access Denied</title><body>You may not list this folder.</body>", false},
      {"a captcha and nothing else",
       "<title>Welcome</title><body><div class='g-recaptcha' data-sitekey=k></div>"
       "<script src='https://www.google.com/recaptcha/api.js'></script></body>",
       true},
      {"a firewall's iframe",
       "<html><head><meta name=robots content=noindex></head><body>"
       "<iframe src='/_Incapsula_Resource?CWUDNSAI=2&xinfo=1'>Request unsuccessful.</iframe>"
       "</body></html>",
       true},
      {"a turnstile", "<body><form><div class=cf-turnstile></div></form></body>", true},
      {"a challenge script", "<body><script src='/cdn-cgi/challenge-platform/h/b'></script></body>",
       true},
      {"a directory's submission form with a captcha",
       "<title>Submit your link</title><body><a href=/>Home</a><a href=/new>New</a>"
       "<a href=/top>Top</a><a href=/search.php>Search</a><form method=post>"
       "<input name=url><div class='g-recaptcha'></div></form></body>",
       false},
      {"a long page with a captcha",
       "<body><p>" + std::string(3000, 'w') + "</p><div class='h-captcha'></div></body>", false},
      {"a normal page", "<title>Links</title><body>Welcome</body>", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.html).challenge, c.challenge) << c.what;
  }
}

// A reading with each part filled, its lists to the limit: three search links and five result
// links are as many as the parser takes, and query field 2 is the last of three fields.
ListingReading Awkward() {
  ListingReading reading;
  // Bytes that could break a format of lines and tabs: %, tab, CR, LF, NUL and 0xff, with %25 as
  // plain text. The length is given so that the NUL does not end the string.
  const std::string bytes("%\t\r\n\0%25 \xff\\", 10);
  reading.search_form =
      SearchForm{true, "http://d.example/?" + bytes, {{bytes, bytes}, {"", ""}, {"q", "%0A"}}, 2};
  reading.search_links = {bytes, "", "http://d.example/s"};
  reading.listing = ListingLink{"http://s.example/" + bytes, bytes};
  reading.result_links = {{"a", ""}, {bytes, bytes}, {"", "nofollow"}, {"d", ""}, {"e", "ugc"}};
  reading.challenge = true;
  return reading;
}

TEST(ListingPage, AReadingSurvivesItsTextWhateverItsStringsHold) {
  for (const ListingReading& reading : {ListingReading{}, Awkward()}) {
    const std::string text = FormatListingReading(reading);
    EXPECT_EQ(ParseListingReading(text), reading);
    EXPECT_EQ(ListingReaderAnswer(ListingReaderAnswerText(reading)), reading);
  }
  // The whole text of an empty reading pins the format: a header with its version, the challenge
  // line and the end, with absent parts leaving no line.
  EXPECT_EQ(FormatListingReading({}), "quillorn-listing-reading 2\nchallenge\t0\nend\n");
}

// The parser is meant to take only what the formatter writes, so that a reading has one text.
// Lower-case escapes such as %0a, needless ones such as %41, and numbers written 00, -0 or with a
// blank are therefore refused. The parts have a fixed order, the query field must lie within the
// fields, so 1 is out of range for a single field, and a fourth search link or a sixth result link
// is one too many.
TEST(ListingPage, RejectsAMalformedReading) {
  const std::string good = FormatListingReading(Awkward());
  // Stops before the end line so that cases can add to it. The field line is its last nine bytes,
  // which one case cuts off to leave a form without fields.
  const std::string form =
      "quillorn-listing-reading 2\nchallenge\t0\nform\tget\thttp://d.example/\t0\nfield\tq\t\n";
  const std::vector<std::string> bad = {
      "",
      "end\n",
      "quillorn-listing-reading 1\nchallenge\t0\nend\n",        // another version's
      "quillorn-listing-reading 2\nend\n",                      // no challenge line
      "quillorn-listing-reading 2\nchallenge\t0\n",             // no end
      "quillorn-listing-reading 2\nchallenge\t0\nend",          // no last LF
      "quillorn-listing-reading 2\nchallenge\t0\nend\n\n",      // a line after the end
      "quillorn-listing-reading 2\r\nchallenge\t0\r\nend\r\n",  // CR LF
      "quillorn-listing-reading 2\nchallenge\t2\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\t0\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nchallenge\t0\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nlisting\thttp://s.example/\nend\n",  // no rel
      "quillorn-listing-reading 2\nchallenge\t0\nsearch-link\ta%2\nend\n",            // cut escape
      "quillorn-listing-reading 2\nchallenge\t0\nsearch-link\ta%zz\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nsearch-link\ta%0a\nend\n",  // not as written
      "quillorn-listing-reading 2\nchallenge\t0\nsearch-link\ta%41\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nsearch-link\ta\rb\nend\n",
      std::string("quillorn-listing-reading 2\nchallenge\t0\nsearch-link\ta\0b\nend\n", 54),
      "quillorn-listing-reading 2\nchallenge\t0\nfield\tq\t\nend\n",  // a field without a form
      form + "end\n" + "x",
      form.substr(0, form.size() - 9) + "end\n",  // a form without fields
      "quillorn-listing-reading 2\nchallenge\t0\nform\tput\th\t0\nfield\tq\t\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nform\tget\th\t1\nfield\tq\t\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nform\tget\th\t-0\nfield\tq\t\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nform\tget\th\t00\nfield\tq\t\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nform\tget\th\t 0\nfield\tq\t\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nform\tget\th\t99999999999999999999999\n"
      "field\tq\t\nend\n",
      // Out of order, and more than a reading holds.
      "quillorn-listing-reading 2\nchallenge\t0\nresult-link\ta\t\nlisting\tb\t\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nlisting\tb\t\nlisting\tb\t\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nlisting\tb\t\nsearch-link\ta\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nsearch-link\ta\nsearch-link\ta\nsearch-link\ta\n"
      "search-link\ta\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nresult-link\ta\t\nresult-link\ta\t\n"
      "result-link\ta\t\nresult-link\ta\t\nresult-link\ta\t\nresult-link\ta\t\nend\n",
      "quillorn-listing-reading 2\nchallenge\t0\nresult-link\ta\nend\n",  // no rel field
      "quillorn-listing-reading 2\nchallenge\t0\nunknown\ta\nend\n",
  };
  // Both must parse, or the cases derived from them could fail for some other reason than the one
  // they test.
  ASSERT_TRUE(ParseListingReading(good));
  ASSERT_TRUE(ParseListingReading(form + "end\n"));
  for (const std::string& text : bad) {
    EXPECT_EQ(ParseListingReading(text), std::nullopt) << text;
  }
  // A form of more than a hundred fields.
  std::string many = form;
  // The form already has one field, so a hundred more make 101.
  for (int i = 0; i < 100; ++i) many += "field\tx\t\n";
  EXPECT_EQ(ParseListingReading(many + "end\n"), std::nullopt);

  // The answer's length line.
  const std::string answer = ListingReaderAnswerText(Awkward());
  // Zero means that the length line is not finished and more bytes are needed, while no value, as
  // below, means that it can never become one.
  EXPECT_EQ(ListingAnswerSize(answer.substr(0, 2)), 0u);
  // The size counts the length line too and ignores what follows the answer, so answers can be
  // read one after another from the same stream.
  EXPECT_EQ(ListingAnswerSize(answer + "more"), answer.size());
  // The last two have no line feed yet and are given up all the same: one has too many digits and
  // the other a letter.
  for (const std::string_view line :
       {"x\n", "\n", "-1\n", "1 \n", "+1\n", "0x1\n", "99999999999\n", "1234567890", "12a"}) {
    EXPECT_EQ(ListingAnswerSize(line), std::nullopt) << line;
  }
  EXPECT_EQ(ListingReaderAnswer(answer + "x"), std::nullopt);
  EXPECT_EQ(ListingReaderAnswer(answer.substr(0, answer.size() - 1)), std::nullopt);
}

// A request is four lines, page address, site address, title and the size of the page in bytes,
// and then the page as it is. The size is what lets the page hold line feeds.
TEST(ListingPage, TheRequestsLinesCarryAnyByteButLineFeedsAsTheyAre) {
  // Holds a real line feed beside the text %0A, which have to stay apart, as well as stray %
  // signs, CR, tab, NUL and 0xff.
  const std::string awkward("a\nb%0A%25%%zz\r\t\0\xff", 17);
  const std::string request = ListingReaderRequest(awkward, {awkward, "T%"}, "<p>\n");
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t end = request.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(request.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_EQ(ListingReaderLine(lines[0]), awkward);
  EXPECT_EQ(ListingReaderLine(lines[1]), awkward);
  EXPECT_EQ(ListingReaderLine(lines[2]), "T%");
  EXPECT_EQ(lines[3], "4");
  EXPECT_EQ(request.substr(at), "<p>\n");
  // The line reader is lenient where the parser of a reading is strict: %0a in lower case is
  // decoded, while %41 and the cut %2 stay as they are.
  EXPECT_EQ(ListingReaderLine("%0a%41%2"), "\n%41%2");
}

TEST(ListingPage, KeepsToItsBoundsOnAPageOfManyLinksAndForms) {
  std::string html = "<html><body>";
  for (int i = 0; i < 100000; ++i) {
    // Each link fits twice, as a way to the search by its address and as a page naming the site by
    // its text, so both lists would grow to 100000 without their limits.
    html += "<a href='/search/" + std::to_string(i) + "?url=site.example'>site.example</a>";
  }
  for (int i = 0; i < 1000; ++i) html += "<form><input name=a><input name=b></form>";
  const ListingReading reading = Read(html);
  EXPECT_EQ(reading.search_links.size(), 3u);
  EXPECT_EQ(reading.result_links.size(), 5u);
  EXPECT_EQ(reading.search_form, std::nullopt);
  // The parser refuses lists beyond the limits, so this also ties the page reading's bounds to the
  // parser's.
  EXPECT_TRUE(ParseListingReading(FormatListingReading(reading)));
}

std::string Fixture(const std::string& name) {
  return testing::ReadFile(std::string(QUILLORN_LISTING_PAGES) + "/" + name);
}

struct FixtureCase {
  const char* file;
  const char* address;  // where the page was served
  std::optional<SearchForm> form;
  std::vector<std::string> search_links;
  std::optional<ListingLink> listing;
  std::vector<std::string> results;
  bool challenge = false;
};

// Pages that follow the markup of directory scripts in use: front pages with
// a search form of one and of two text boxes, a POST search beside a POST
// newsletter and a login, none but a link to the search, result pages that
// link to the site or to the directory's page of it, that page with its
// redirect, a bot check and a submission page with a captcha.
TEST(ListingPage, ReadsThePagesOfDirectoryScripts) {
  // On a result page, further views of the same search, such as page=2 or action=showall, are
  // search links and not results. The box term is empty in the form although the page came from a
  // search for the site. The redirect out.php?id=17 is a result though its address does not hold
  // the site's. The submission page gives nothing, and its captcha makes no challenge.
  const FixtureCase cases[] = {
      {"front_get_one_box.html",
       "http://dir.example/",
       SearchForm{
           false, "http://dir.example/", {{"search", ""}, {"id_catalog", "0"}, {"logic", "0"}}, 0},
       {},
       std::nullopt,
       {}},
      {"front_two_boxes.html",
       "https://dir.example/",
       SearchForm{false,
                  "https://dir.example/listings/",
                  {{"do", "search"}, {"what", ""}, {"where", ""}, {"radius", "5"}},
                  1},
       {},
       std::nullopt,
       {}},
      {"front_post_search_newsletter.html",
       "http://dir.example/",
       SearchForm{true,
                  "http://dir.example/guide/index.php?go=search",
                  {{"token", "a1b2c3"}, {"keyword", ""}, {"in", "title"}, {"btn_search", "Search"}},
                  1},
       {},
       std::nullopt,
       {}},
      {"front_no_search.html",
       "http://dir.example/",
       std::nullopt,
       {"http://dir.example/search.php"},
       std::nullopt,
       {}},
      {"search_page.html",
       "http://dir.example/search.php",
       SearchForm{false,
                  "http://dir.example/search.php",
                  {{"term", ""},
                   {"search_in", "title"},
                   {"sort_by", "alphabetical"},
                   {"search_type", "links"}},
                  0},
       {},
       std::nullopt,
       {}},
      {"results_direct_nofollow.html",
       "http://dir.example/search.php?term=http%3A%2F%2Fsite.example%2F&search_in=title",
       SearchForm{
           false, "http://dir.example/search.php", {{"term", ""}, {"search_in", "title"}}, 0},
       {"http://dir.example/search.php?term=http%3A%2F%2Fsite.example%2F&search_in=title&page=2"},
       ListingLink{"http://site.example/", "nofollow"},
       {}},
      {"results_detail_only.html",
       "http://dir.example/search.php?query=Blue+Kites&action=results",
       SearchForm{false,
                  "http://dir.example/search.php",
                  {{"query", ""},
                   {"andor", "AND"},
                   {"mids[]", "4"},
                   {"action", "results"},
                   {"submit", "Search"}},
                  0},
       {"http://dir.example/search.php?query=Blue+Kites&action=showall"},
       std::nullopt,
       {"http://dir.example/modules/links/singlelink.php?cid=3&lid=17"}},
      {"detail_out_redirect.html",
       "http://dir.example/modules/links/singlelink.php?cid=3&lid=17",
       std::nullopt,
       {},
       std::nullopt,
       {"http://dir.example/modules/links/out.php?id=17"}},
      {"challenge_403.html", "http://dir.example/", std::nullopt, {}, std::nullopt, {}, true},
      {"submit_with_captcha.html",
       "http://dir.example/submit.php",
       std::nullopt,
       {},
       std::nullopt,
       {}},
  };
  for (const FixtureCase& c : cases) {
    const ListingReading reading = ReadListingPage(Fixture(c.file), c.address, kSite);
    EXPECT_EQ(reading.search_form, c.form) << c.file;
    EXPECT_EQ(reading.search_links, c.search_links) << c.file;
    EXPECT_EQ(reading.listing, c.listing) << c.file;
    EXPECT_EQ(Addresses(reading.result_links), c.results) << c.file;
    EXPECT_EQ(reading.challenge, c.challenge) << c.file;
  }

  // The front page's form asked for the site.
  const auto form =
      ReadListingPage(Fixture("front_get_one_box.html"), "http://dir.example/", kSite).search_form;
  ASSERT_TRUE(form);
  // The box search is field 0 and gets the site's address; the other two fields keep the values
  // the page gave them.
  EXPECT_EQ(MakeSearchRequest(*form, kSite.site_address).address,
            "http://dir.example/?search=http%3A%2F%2Fsite.example%2F&id_catalog=0&logic=0");
}

// Runs the page reader as built in its listing mode on `input`; its output.
std::string RunReader(const std::string& input) {
  GError* error = nullptr;
  // Both pipes are asked for because the call below writes the input and collects the output. The
  // arguments end with nullptr, as the function takes a variable number of them.
  GSubprocess* reader = g_subprocess_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE),
      &error, QUILLORN_PAGE_READER, "2", "listing", nullptr);
  // The ASSERT macros need a function that returns void, so the failure is noted here and the
  // function then returns an empty string itself.
  EXPECT_NE(reader, nullptr);
  if (reader == nullptr) return {};
  GBytes* in = g_bytes_new(input.data(), input.size());
  GBytes* out = nullptr;
  // Writes the input, closes it, reads the output to its end and waits for the reader to exit, so
  // the status below is ready. Writing everything first and reading afterwards could block both
  // sides once a pipe is full.
  EXPECT_TRUE(g_subprocess_communicate(reader, in, nullptr, &out, nullptr, &error));
  // The exit status may be asked for only after a normal exit, hence the order of the two calls.
  EXPECT_TRUE(g_subprocess_get_if_exited(reader) && g_subprocess_get_exit_status(reader) == 0);
  std::string text;
  if (out != nullptr) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(out, &size));
    // The data need not end in a NUL and is released below, so it is copied here by its size.
    text.assign(data, size);
    g_bytes_unref(out);
  }
  g_bytes_unref(in);
  g_object_unref(reader);
  return text;
}

TEST(ListingPage, ThePageReaderReadsPageAfterPageInItsListingMode) {
  const std::string first = Body(
      "<form action=search.php><input name=q></form>"
      "<a href='http://site.example/' rel=nofollow>Blue Kites</a>");
  const std::string second = Body("<a href='/details/7'>Blue\nKites</a>");
  // The line feed in the title would split the request's lines if it were not escaped; the second
  // page's link has one in its text and must still match.
  const ListingQuery query{"http://site.example/", "Blue\nKites"};
  const std::string output =
      RunReader(ListingReaderRequest("http://dir.example/a b/%0A", query, first) +
                ListingReaderRequest("http://dir.example/", query, second));

  // Finds where the first answer ends. A malformed length becomes 0 and fails the next check.
  const std::size_t size = ListingAnswerSize(output).value_or(0);
  ASSERT_GT(size, 0u);
  const auto one = ListingReaderAnswer(std::string_view(output).substr(0, size));
  ASSERT_TRUE(one);
  EXPECT_EQ(one, ReadListingPage(first, "http://dir.example/a b/%0A", query));
  // The relative action replaces the last part of the page's address, %0A, and the blank in the
  // folder goes as %20.
  EXPECT_EQ(one->search_form->action, "http://dir.example/a%20b/search.php");
  // Everything after the first answer must be exactly the second, as surplus bytes would be
  // refused.
  const auto two = ListingReaderAnswer(std::string_view(output).substr(size));
  ASSERT_TRUE(two);
  EXPECT_EQ(Addresses(two->result_links), std::vector<std::string>{"http://dir.example/details/7"});
}

}  // namespace
}  // namespace quillorn
