/*
 * Looks for a link to each target's site in its directory, as a chain of asynchronous steps. The
 * scheduler says which targets may start; Begin sends the first request, and Fetch and Read pass
 * each answer to the step they were given as a member pointer, until Report ends the chain, hands
 * out the result and starts waiting targets. A target's state lives in `running` from StartWaiting
 * to Report, so a step must not touch it after calling Report. Abandon cancels what is under way,
 * for both Stop and the destructor.
 */
#include "checks/listing_verify.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/browser_address.h"
#include "base/same_site.h"
#include "checks/listing_page.h"
#include "checks/page_fetch.h"
#include "checks/page_readers.h"

namespace quillorn {

namespace {

// The directory's pages of results asked for, in all.
constexpr std::size_t kResultPages = 5;

// The front page of the directory at `directory`: its scheme, host and port.
std::string FrontPageOf(const std::string& directory) {
  // Path and query are dropped, so a directory given by some inner page is still searched from its
  // front page.
  const std::string address = BrowserAddress(directory);
  GUri* uri =
      g_uri_parse(address.c_str(),
                  static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS | G_URI_FLAGS_PARSE_RELAXED), nullptr);
  if (uri == nullptr) return directory;  // the request says it is no web address
  gchar* front = g_uri_join(G_URI_FLAGS_NONE, g_uri_get_scheme(uri), nullptr, g_uri_get_host(uri),
                            g_uri_get_port(uri), "/", nullptr, nullptr);
  std::string result = front;
  g_free(front);
  g_uri_unref(uri);
  return result;
}

// A GET of a page of the directory, read wherever its redirects end.
PageRequest GetPage(std::string address, bool follow_redirects = true) {
  PageRequest request;
  request.address = std::move(address);
  request.follow_redirects = follow_redirects;
  request.read_other_site = true;
  return request;
}

// Place and rel stay at their defaults; bringing back an earlier place is left to
// AfterVerification.
ListingFound Found(ListingKind kind, std::string detail = {}) {
  ListingFound found;
  found.state.kind = kind;
  found.detail = std::move(detail);
  return found;
}

ListingFound Listed(ListingPlace place, std::string rel, std::string page) {
  ListingFound found;
  found.state = {ListingKind::kListed, place, std::move(rel)};
  found.found_page = std::move(page);
  return found;
}

// The state of an answer that ends the verification at once: the directory
// refused (401, 403, 429) or put a challenge before its page.
std::optional<ListingFound> BlockedBy(const PageAnswer& answer) {
  // Each step that takes an answer asks this first. Otherwise a refusal without a readable page
  // could pass for a missing listing or a useless result. A 429 with the reason "Too Many
  // Requests" gives "error 429: Too Many Requests".
  const int status = answer.outcome.status;
  if (status == 401 || status == 403 || status == 429) {
    std::string detail = "error " + std::to_string(status);
    if (!answer.outcome.reason.empty()) detail += ": " + answer.outcome.reason;
    return Found(ListingKind::kBlocked, std::move(detail));
  }
  if (answer.challenge) return Found(ListingKind::kBlocked, "a challenge page");
  return std::nullopt;
}

// Why a page of the directory gave nothing to read, as the check words it.
std::string NoAnswerDetail(const std::string& address, const FetchOutcome& outcome) {
  // A kNoAnswer verdict gives its bare detail, since the listing's own state already says "no
  // answer"; other verdicts put their word in front, as there the word is the news.
  const Verdict verdict = Judge(address, outcome);
  if (verdict.kind == VerdictKind::kNoAnswer) return verdict.detail;
  std::string word = VerdictWord(verdict);
  return verdict.detail.empty() ? word : word + ": " + verdict.detail;
}

}  // namespace

// One target's verification, one request after another.
struct Verifying {
  // The target's place in `targets`, which is also its key in `running` and its number for the
  // scheduler and the result handler.
  std::size_t index = 0;
  ListingQuery query;
  std::vector<std::string> searches;  // what is asked: the address, then the title
  // Also the index in `searches` of the next query to send.
  std::size_t asked = 0;              // searches sent so far
  std::optional<SearchForm> form;
  struct Result {
    ListingLink link;    // a link of the directory that names the site
    // Reported as the found page when the link turns out to redirect to the site.
    std::string holder;  // the page that holds it
  };
  std::vector<Result> results;  // to look at, in order
  std::size_t next_result = 0;
  // Kept across both searches, while `results` is emptied for each.
  std::set<std::string> asked_results;  // never asked twice
  // One allowance for the whole target: if the search by address uses three, the search by title
  // has two left.
  std::size_t results_left = kResultPages;
  // Set while a page is being fetched, as `reading` is while one is being read, so that Abandon
  // can cancel it; each is cleared before the next step runs.
  PageFetch* request = nullptr;
  PageReaders::Read* reading = nullptr;
  // Fetch puts the requested address here and Read replaces it with the one the redirects ended
  // at. Failures are thus judged by the address asked for, and links reported by the page that
  // holds them.
  std::string page;        // the address of the page being read
  gint64 deadline_us = 0;  // the end of its time limit, its reading included
};

struct ListingVerification::Impl {
  Impl(ListingVerification::ResultHandler on_result, ListingVerification::DoneHandler on_done,
       std::vector<ListingTarget> targets, SiteCheckOptions options);
  ~Impl();

  using AnswerStep = void (Impl::*)(Verifying&, PageAnswer);
  using ReadingStep = void (Impl::*)(Verifying&, ListingReading);

  void StartWaiting();
  void Begin(Verifying& v);
  // Requests `request` for `v`; its answer goes to `step`.
  void Fetch(Verifying& v, PageRequest request, AnswerStep step);
  // Reads the page of `answer` for `v`; its reading goes to `step`, or the
  // verification ends with no answer.
  void Read(Verifying& v, PageAnswer answer, ReadingStep step);
  void Report(Verifying& v, ListingFound found);

  void GivenFetched(Verifying& v, PageAnswer answer);
  void GivenRead(Verifying& v, ListingReading reading);
  void FrontFetched(Verifying& v, PageAnswer answer);
  void FrontRead(Verifying& v, ListingReading reading);
  void SearchLinkFetched(Verifying& v, PageAnswer answer);
  void SearchLinkRead(Verifying& v, ListingReading reading);
  void Ask(Verifying& v);
  void ResultsFetched(Verifying& v, PageAnswer answer);
  void ResultsRead(Verifying& v, ListingReading reading);
  void AddResults(Verifying& v, const std::vector<ListingLink>& links);
  void NextResult(Verifying& v);
  void ResultFetched(Verifying& v, PageAnswer answer);
  void ResultRead(Verifying& v, ListingReading reading);
  void Abandon();

  // Members are initialised in the order they are declared: `targets` and `options` must stay
  // ahead of `directories`, `scheduler`, `session` and `readers`, which are built from them.
  std::vector<ListingTarget> targets;
  SiteCheckOptions options;
  ListingVerification::ResultHandler on_result;
  ListingVerification::DoneHandler on_done;
  std::vector<std::string> directories;
  CheckScheduler scheduler;
  SoupSession* session;
  PageReaders readers;
  // A map, so that references to one target's state stay valid while others are added or erased.
  std::map<std::size_t, Verifying> running;
  // Report holds a copy across the result handler, to learn afterwards whether the handler
  // destroyed this object.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  bool started = false;
  // Set once the done handler is due, which keeps it from being called twice.
  bool finished = false;
};

namespace {

std::vector<std::string> DirectoriesOf(const std::vector<ListingTarget>& targets) {
  std::vector<std::string> directories;
  for (const ListingTarget& target : targets) directories.push_back(target.directory);
  return directories;
}

}  // namespace

// The parameters are named apart from the members so that `targets` and `options` in the list mean
// the members, already filled, and not the moved-from arguments. The page reader gets the time
// limit in whole seconds, rounded up: 1500 ms becomes 2.
ListingVerification::Impl::Impl(ListingVerification::ResultHandler on_result_handler,
                                ListingVerification::DoneHandler on_done_handler,
                                std::vector<ListingTarget> target_list,
                                SiteCheckOptions check_options)
    : targets(std::move(target_list)),
      options(std::move(check_options)),
      on_result(std::move(on_result_handler)),
      on_done(std::move(on_done_handler)),
      directories(DirectoriesOf(targets)),
      scheduler(directories, options.limits),
      session(MakeCheckSession(options)),
      readers(options.page_reader,
              {std::to_string((options.time_limit_ms + 999) / 1000), "listing"},
              PageReaders::AnswerForm::kLengthLine) {}

ListingVerification::Impl::~Impl() {
  // Requests are cancelled before the session they run on is released.
  Abandon();
  *alive = false;
  g_object_unref(session);
  // As the check's: the worker threads of TLS and name lookups end with it.
  g_thread_pool_stop_unused_threads();
}

void ListingVerification::Impl::StartWaiting() {
  for (std::size_t index : scheduler.StartNext()) {
    Verifying& v = running[index];
    v.index = index;
    Begin(v);
  }
}

void ListingVerification::Impl::Begin(Verifying& v) {
  const ListingTarget& target = targets[v.index];
  v.query = {target.site_address, target.site_title};
  v.searches = {target.site_address};
  // A title equal to the address would send the same query twice.
  if (!target.site_title.empty() && target.site_title != target.site_address) {
    v.searches.push_back(target.site_title);
  }
  // A given page decides alone: if it shows no link, the directory's search is not tried.
  if (!target.given_page.empty()) {
    return Fetch(v, GetPage(target.given_page), &Impl::GivenFetched);
  }
  Fetch(v, GetPage(FrontPageOf(target.directory)), &Impl::FrontFetched);
}

void ListingVerification::Impl::Fetch(Verifying& v, PageRequest request, AnswerStep step) {
  // The callback keeps the index rather than a reference, and looks the state up when the answer
  // comes.
  const std::size_t index = v.index;
  // Each fetch starts a new limit, which Read then shares, so a slow download leaves less time for
  // reading. The widening to 64 bits comes before the multiplication, which keeps the microseconds
  // from overflowing an int.
  v.deadline_us = g_get_monotonic_time() + gint64{options.time_limit_ms} * 1000;
  // Copied before the request is moved away in the call below.
  v.page = request.address;
  v.request = PageFetch::Start(session, std::move(request), options, v.deadline_us,
                               [this, index, step](PageAnswer answer) {
                                 Verifying& v = running.at(index);
                                 // Cleared before the step runs: the step may start another fetch,
                                 // which sets it anew, or report, which erases `v`.
                                 v.request = nullptr;
                                 (this->*step)(v, std::move(answer));
                               });
}

void ListingVerification::Impl::Read(Verifying& v, PageAnswer answer, ReadingStep step) {
  const std::size_t index = v.index;
  v.page = answer.outcome.final_address;
  std::string request = ListingReaderRequest(v.page, v.query, answer.body);
  // The reader's request is already built from the body, so the body need not be held while the
  // page is read.
  answer.body = {};
  v.reading = readers.Start(
      std::move(request), v.deadline_us, [this, index, step](PageReaders::Result result) {
        Verifying& v = running.at(index);
        v.reading = nullptr;
        std::optional<ListingReading> reading;
        // An answer that does not parse leaves `reading` empty and is handled like a reader that
        // failed.
        if (result.answer) reading = ParseListingReading(*result.answer);
        if (reading) return (this->*step)(v, std::move(*reading));
        // A result's page that cannot be read is passed over, as one that
        // did not answer.
        if (step == &Impl::ResultRead) return NextResult(v);
        Report(v, Found(ListingKind::kNoAnswer, result.timed_out ? "time limit"
                                                : result.failure_text.empty()
                                                    ? "the page could not be read"
                                                    : result.failure_text));
      });
}

// `found` is taken by value because erasing the entry destroys the strings it may have been made
// from; `v` is dangling from there on, hence the copy of the index.
void ListingVerification::Impl::Report(Verifying& v, ListingFound found) {
  const std::size_t index = v.index;
  running.erase(index);
  scheduler.Finished(index);
  const std::shared_ptr<bool> still = alive;
  if (on_result) on_result(index, found);
  // The handler may have destroyed this object, so `alive` is tested through the local copy before
  // any member is read. It may also have called Stop, which sets `finished` and has called the
  // done handler itself.
  if (!*still || finished) return;
  StartWaiting();
  if (scheduler.Done()) {
    // Set before the done handler, so that Running() is already false inside it. The handler comes
    // last because it may destroy this object.
    finished = true;
    readers.Close();
    if (on_done) on_done();
  }
}

void ListingVerification::Impl::GivenFetched(Verifying& v, PageAnswer answer) {
  if (auto blocked = BlockedBy(answer)) return Report(v, std::move(*blocked));
  if (answer.outcome.failure != FetchFailure::kNone) {
    return Report(v, Found(ListingKind::kNoAnswer, NoAnswerDetail(v.page, answer.outcome)));
  }
  // A listing page that is gone, or is no page, shows no listing.
  if (!answer.read) return Report(v, Found(ListingKind::kNotFound));
  Read(v, std::move(answer), &Impl::GivenRead);
}

void ListingVerification::Impl::GivenRead(Verifying& v, ListingReading reading) {
  // The reader can recognise a challenge in a page that BlockedBy let through, so each reading
  // step tests for it before trusting that a link or form is absent.
  if (reading.challenge) return Report(v, Found(ListingKind::kBlocked, "a challenge page"));
  if (reading.listing) {
    return Report(v, Listed(ListingPlace::kListingPage, reading.listing->rel, v.page));
  }
  Report(v, Found(ListingKind::kNotFound));
}

void ListingVerification::Impl::FrontFetched(Verifying& v, PageAnswer answer) {
  if (auto blocked = BlockedBy(answer)) return Report(v, std::move(*blocked));
  // Unlike a given page, a front page that cannot be read is no answer, since it does not show
  // whether there is a search. The exception is a kNoForm verdict, which counts as no search.
  if (answer.outcome.failure != FetchFailure::kNone || !answer.read) {
    const Verdict verdict = Judge(v.page, answer.outcome);
    if (verdict.kind == VerdictKind::kNoForm) return Report(v, Found(ListingKind::kNoSearch));
    return Report(v, Found(ListingKind::kNoAnswer, NoAnswerDetail(v.page, answer.outcome)));
  }
  Read(v, std::move(answer), &Impl::FrontRead);
}

void ListingVerification::Impl::FrontRead(Verifying& v, ListingReading reading) {
  if (reading.challenge) return Report(v, Found(ListingKind::kBlocked, "a challenge page"));
  // A form on the front page is preferred to links that lead to one.
  if (reading.search_form) {
    v.form = std::move(reading.search_form);
    return Ask(v);
  }
  if (reading.search_links.empty()) return Report(v, Found(ListingKind::kNoSearch));
  // The first link alone is tried; SearchLinkRead ignores further links, so the hunt for a form
  // ends after two pages.
  Fetch(v, GetPage(reading.search_links.front()), &Impl::SearchLinkFetched);
}

void ListingVerification::Impl::SearchLinkFetched(Verifying& v, PageAnswer answer) {
  if (auto blocked = BlockedBy(answer)) return Report(v, std::move(*blocked));
  if (answer.outcome.failure != FetchFailure::kNone) {
    return Report(v, Found(ListingKind::kNoAnswer, NoAnswerDetail(v.page, answer.outcome)));
  }
  // The front page did answer, so a search page with nothing to read means no search here, not no
  // answer.
  if (!answer.read) return Report(v, Found(ListingKind::kNoSearch));
  Read(v, std::move(answer), &Impl::SearchLinkRead);
}

void ListingVerification::Impl::SearchLinkRead(Verifying& v, ListingReading reading) {
  if (reading.challenge) return Report(v, Found(ListingKind::kBlocked, "a challenge page"));
  if (!reading.search_form) return Report(v, Found(ListingKind::kNoSearch));
  v.form = std::move(reading.search_form);
  Ask(v);
}

// Sends the next query, or ends: nothing was found.
void ListingVerification::Impl::Ask(Verifying& v) {
  // With an address and a title, the first two calls send them and raise `asked` to 2; the third
  // finds it equal to the number of searches and reports.
  if (v.asked == v.searches.size()) return Report(v, Found(ListingKind::kNotFound));
  // The form is set by then: FrontRead and SearchLinkRead fill it before the first call, and the
  // later calls follow from that one.
  const SearchRequest search = MakeSearchRequest(*v.form, v.searches[v.asked++]);
  PageRequest request = GetPage(search.address);
  request.post = search.post;
  request.form_body = search.body;
  Fetch(v, std::move(request), &Impl::ResultsFetched);
}

void ListingVerification::Impl::ResultsFetched(Verifying& v, PageAnswer answer) {
  if (auto blocked = BlockedBy(answer)) return Report(v, std::move(*blocked));
  if (answer.outcome.failure != FetchFailure::kNone) {
    return Report(v, Found(ListingKind::kNoAnswer, NoAnswerDetail(v.page, answer.outcome)));
  }
  // Nothing readable for this query still leaves the next one to try.
  if (!answer.read) return Ask(v);
  Read(v, std::move(answer), &Impl::ResultsRead);
}

void ListingVerification::Impl::ResultsRead(Verifying& v, ListingReading reading) {
  if (reading.challenge) return Report(v, Found(ListingKind::kBlocked, "a challenge page"));
  if (reading.listing)
    return Report(v, Listed(ListingPlace::kResults, reading.listing->rel, v.page));
  // The previous query's links are spent, or the allowance is; `asked_results` and `results_left`
  // are kept on purpose.
  v.results.clear();
  v.next_result = 0;
  AddResults(v, reading.result_links);
  NextResult(v);
}

void ListingVerification::Impl::AddResults(Verifying& v, const std::vector<ListingLink>& links) {
  for (const ListingLink& link : links) {
    // An address seen before is skipped, whether it came from the other search or from a result's
    // own page, so pages that link to each other cannot make a loop.
    if (!v.asked_results.insert(link.address).second) continue;
    v.results.push_back({link, v.page});
  }
}

void ListingVerification::Impl::NextResult(Verifying& v) {
  // With the allowance used up the next search is still sent, as its results page may show the
  // link itself.
  if (v.next_result == v.results.size() || v.results_left == 0) return Ask(v);
  --v.results_left;
  // One redirect is read, and not followed further.
  Fetch(v, GetPage(v.results[v.next_result++].link.address, false), &Impl::ResultFetched);
}

void ListingVerification::Impl::ResultFetched(Verifying& v, PageAnswer answer) {
  if (auto blocked = BlockedBy(answer)) return Report(v, std::move(*blocked));
  // Redirects were not followed, so a location is judged by where it points, before the tests for
  // a failed or unreadable page. One that leads elsewhere uses up its request and is not pursued.
  if (!answer.location.empty()) {
    if (SameSite(answer.location, v.query.site_address)) {
      // NextResult has already moved on, so the link just asked is the one before `next_result`.
      const Verifying::Result& result = v.results[v.next_result - 1];
      return Report(v, Listed(ListingPlace::kRedirect, result.link.rel, result.holder));
    }
    return NextResult(v);
  }
  // One result that fails is passed over, where a failed front or results page would end the
  // verification; only a block ends it from here.
  if (answer.outcome.failure != FetchFailure::kNone || !answer.read) return NextResult(v);
  Read(v, std::move(answer), &Impl::ResultRead);
}

// Links found on a result's page join the end of the list, behind those already waiting, and draw
// on the same allowance.
void ListingVerification::Impl::ResultRead(Verifying& v, ListingReading reading) {
  if (reading.challenge) return Report(v, Found(ListingKind::kBlocked, "a challenge page"));
  if (reading.listing) {
    return Report(v, Listed(ListingPlace::kDirectoryPage, reading.listing->rel, v.page));
  }
  // The directory's page may lead to the site through its redirect.
  AddResults(v, reading.result_links);
  NextResult(v);
}

void ListingVerification::Impl::Abandon() {
  // Readers and scheduler are shut first, then each request and reading is cancelled, and the
  // entries go last because they hold the pointers needed for that. A callback after the clearing
  // would find no entry, and `at` would throw.
  readers.Close();
  scheduler.Stop();
  for (auto& [index, v] : running) {
    if (v.request != nullptr) v.request->Cancel();
    if (v.reading != nullptr) v.reading->Cancel();
  }
  running.clear();
}

ListingVerification::ListingVerification(std::vector<ListingTarget> targets,
                                         SiteCheckOptions options, ResultHandler on_result,
                                         DoneHandler on_done)
    : impl_(std::make_unique<Impl>(std::move(on_result), std::move(on_done), std::move(targets),
                                   std::move(options))) {}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
ListingVerification::~ListingVerification() = default;

void ListingVerification::Start() {
  if (impl_->started) return;
  impl_->started = true;
  impl_->StartWaiting();
  // Without targets nothing starts and Report never runs, so the done handler is called from here;
  // testing `finished` avoids a second call when Report has made it already.
  if (impl_->scheduler.Done() && !impl_->finished) {
    impl_->finished = true;
    if (impl_->on_done) impl_->on_done();
  }
}

void ListingVerification::Stop() {
  // A verification that never started or has already finished is stopped without calling the done
  // handler.
  const bool was_running = Running();
  impl_->Abandon();
  if (!was_running) return;
  impl_->finished = true;
  if (impl_->on_done) impl_->on_done();
}

bool ListingVerification::Running() const { return impl_->started && !impl_->finished; }

}  // namespace quillorn
