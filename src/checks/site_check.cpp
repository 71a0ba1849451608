#include "checks/site_check.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <string>
#include <utility>

#include "base/browser_address.h"
#include "base/same_site.h"
#include "checks/html_page.h"

namespace quillorn {

namespace {

constexpr gsize kReadChunk = 64 * 1024;
// Below the window's drawing and input, beside its idle work: a check that
// has much to read never holds the window up.
constexpr int kIoPriority = G_PRIORITY_DEFAULT_IDLE;
constexpr auto kUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);
// A directory's page parses in a few milliseconds (a page of 1 MiB in a tenth
// of a second); one that takes the page reader two seconds was made to hold
// the parser, and it holds its place in the check no longer than that.
constexpr gint64 kParseLimitMs = 2000;

FetchFailure FailureOf(const GError* error) {
  if (error->domain == G_RESOLVER_ERROR) return FetchFailure::kNameNotFound;
  if (error->domain == G_TLS_ERROR) return FetchFailure::kTls;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
        return FetchFailure::kRefused;
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_PARTIAL_INPUT:
        return FetchFailure::kReset;
      case G_IO_ERROR_TIMED_OUT:
        return FetchFailure::kTimeLimit;
      default:
        break;
    }
  }
  return FetchFailure::kOther;
}

bool IsWebScheme(const char* scheme) {
  return scheme != nullptr &&
         (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
}

std::string UriText(GUri* uri) {
  gchar* text = g_uri_to_string(uri);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

}  // namespace

struct SiteCheck::Fetch {
  SiteCheck* check = nullptr;  // nullptr once the check no longer waits for it
  std::size_t index = 0;
  std::string address;
  SoupSession* session = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  guint timer = 0;
  gint64 deadline_us = 0;  // when the time limit ends, on the monotonic clock
  bool timed_out = false;
  GUri* current = nullptr;
  int redirects = 0;
  SoupMessage* message = nullptr;
  GInputStream* stream = nullptr;
  std::string body;
  std::size_t body_limit = 0;
  int max_redirects = 0;
  unsigned time_limit_ms = 0;
  GSubprocess* reader = nullptr;  // the page reader, while it reads the page
  std::string request;            // what it is sent
  char answer = 0;
  FetchOutcome outcome;

  ~Fetch() {
    EndReader();
    if (reader != nullptr) g_object_unref(reader);
    if (timer != 0) g_source_remove(timer);
    if (stream != nullptr) g_object_unref(stream);
    if (message != nullptr) g_object_unref(message);
    if (current != nullptr) g_uri_unref(current);
    g_object_unref(cancellable);
    g_object_unref(session);
  }

  void Begin() {
    timer = g_timeout_add(time_limit_ms, &Fetch::OnTimeLimit, this);
    deadline_us = g_get_monotonic_time() + gint64{time_limit_ms} * 1000;
    // What the browser would load: a space pasted around the address, a
    // backslash for a slash, a stray '%' it keeps as it is.
    current = g_uri_parse(BrowserAddress(address).c_str(),
                          static_cast<GUriFlags>(kUriFlags | G_URI_FLAGS_PARSE_RELAXED), nullptr);
    if (current == nullptr || !IsWebScheme(g_uri_get_scheme(current)) ||
        g_uri_get_host(current) == nullptr || *g_uri_get_host(current) == '\0') {
      outcome.failure = FetchFailure::kNotWebAddress;
      g_idle_add_full(G_PRIORITY_DEFAULT, &Fetch::OnIdleEnd, this, nullptr);
      return;
    }
    Send();
  }

  void Send() {
    if (message != nullptr) g_object_unref(message);
    message = soup_message_new_from_uri(SOUP_METHOD_GET, current);
    soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    soup_session_send_async(session, message, kIoPriority, cancellable, &Fetch::OnSent, this);
  }

  static gboolean OnTimeLimit(gpointer data) {
    auto* self = static_cast<Fetch*>(data);
    self->timer = 0;
    self->timed_out = true;
    self->EndReader();
    g_cancellable_cancel(self->cancellable);
    return G_SOURCE_REMOVE;
  }

  // Kills the page reader this fetch holds, if any; GLib reaps it.
  void EndReader() {
    if (reader != nullptr) g_subprocess_force_exit(reader);
  }

  static gboolean OnIdleEnd(gpointer data) {
    static_cast<Fetch*>(data)->End();
    return G_SOURCE_REMOVE;
  }

  void Fail(GError* error) {
    if (timed_out) {
      outcome.failure = FetchFailure::kTimeLimit;
    } else {
      outcome.failure = FailureOf(error);
      if (outcome.failure == FetchFailure::kTls || outcome.failure == FetchFailure::kOther) {
        outcome.failure_text = error->message;
      }
    }
    g_error_free(error);
    End();
  }

  static void OnSent(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Fetch*>(data);
    GError* error = nullptr;
    self->stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (self->stream == nullptr) return self->Fail(error);
    self->Answered();
  }

  void Answered() {
    const guint status = soup_message_get_status(message);
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    const char* location = soup_message_headers_get_one(headers, "Location");
    if (SOUP_STATUS_IS_REDIRECTION(status) && location != nullptr) return Redirect(location);
    outcome.status = static_cast<int>(status);
    const char* reason = soup_message_get_reason_phrase(message);
    outcome.reason = reason != nullptr ? reason : "";
    outcome.final_address = UriText(current);
    const char* type = soup_message_headers_get_content_type(headers, nullptr);
    if (type != nullptr) {
      gchar* lower = g_ascii_strdown(type, -1);
      outcome.content_type = lower;
      g_free(lower);
    }
    if (outcome.status >= 400 || !IsPageType(outcome.content_type) ||
        !SameSite(outcome.final_address, address)) {
      return End();
    }
    ReadMore();
  }

  void Redirect(const char* location) {
    GError* error = nullptr;
    // Where the browser would go: a Location is read as the browser reads it.
    const std::string target = BrowserAddressFrom(UriText(current), location);
    GUri* next = g_uri_parse(target.c_str(),
                             static_cast<GUriFlags>(kUriFlags | G_URI_FLAGS_PARSE_RELAXED), &error);
    if (next == nullptr) return Fail(error);
    g_clear_object(&stream);
    if (!IsWebScheme(g_uri_get_scheme(next))) {
      outcome.unfollowed_redirect = UriText(next);
      g_uri_unref(next);
      return End();
    }
    g_uri_unref(current);
    current = next;
    if (++redirects > max_redirects) {
      outcome.failure = FetchFailure::kRedirectLoop;
      return End();
    }
    Send();
  }

  void ReadMore() {
    const gsize want = std::min(kReadChunk, body_limit - body.size());
    g_input_stream_read_bytes_async(stream, want, kIoPriority, cancellable, &Fetch::OnRead, this);
  }

  static void OnRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Fetch*>(data);
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (bytes == nullptr) return self->Fail(error);
    gsize size = 0;
    const auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    self->body.append(chunk != nullptr ? chunk : "", size);
    g_bytes_unref(bytes);
    if (size == 0 || self->body.size() >= self->body_limit) return self->Parse();
    self->ReadMore();
  }

  // The page goes to a page reader of the check, which answers one byte.
  void Parse() {
    g_clear_object(&stream);  // the rest of a long body is never read
    if (check == nullptr) return End();
    GError* error = nullptr;
    reader = check->TakeReader(&error);
    if (reader == nullptr) return Fail(error);
    const gint64 now = g_get_monotonic_time();
    const gint64 parse_end = std::min(deadline_us, now + kParseLimitMs * 1000);
    if (timer != 0) g_source_remove(timer);
    timer = g_timeout_add(static_cast<guint>(std::max<gint64>(0, (parse_end - now) / 1000)),
                          &Fetch::OnTimeLimit, this);
    std::string page_address = outcome.final_address;
    for (std::size_t at = page_address.find('\n'); at != std::string::npos;
         at = page_address.find('\n', at)) {
      page_address.replace(at, 1, "%0A");
    }
    request = page_address + '\n' + std::to_string(body.size()) + '\n' + body;
    body.clear();
    body.shrink_to_fit();
    g_output_stream_write_all_async(g_subprocess_get_stdin_pipe(reader), request.data(),
                                    request.size(), kIoPriority, cancellable, &Fetch::OnWritten,
                                    this);
  }

  static void OnWritten(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Fetch*>(data);
    self->request.clear();
    self->request.shrink_to_fit();
    if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, nullptr)) {
      return self->Unread();
    }
    g_input_stream_read_async(g_subprocess_get_stdout_pipe(self->reader), &self->answer, 1,
                              kIoPriority, self->cancellable, &Fetch::OnAnswered, self);
  }

  static void OnAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Fetch*>(data);
    const gssize size = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    if (size != 1 || (self->answer != '0' && self->answer != '1') || self->timed_out) {
      return self->Unread();
    }
    self->outcome.fillable_form = self->answer == '1';
    if (self->check != nullptr) self->check->ReturnReader(std::exchange(self->reader, nullptr));
    self->End();
  }

  // The reader gave no answer: the time limit ended it, or it failed (before
  // it took the whole page, or after).
  void Unread() {
    if (timed_out) {
      outcome.failure = FetchFailure::kTimeLimit;
    } else {
      outcome.failure = FetchFailure::kOther;
      outcome.failure_text = "the page could not be read";
    }
    End();
  }

  // The fetch is over: its verdict goes to the check, if it still waits.
  void End() {
    if (check != nullptr) check->Report(this, Judge(address, outcome));
    delete this;
  }
};

SiteCheck::SiteCheck(std::vector<std::string> addresses, SiteCheckOptions options,
                     ResultHandler on_result, DoneHandler on_done)
    : addresses_(std::move(addresses)),
      options_(std::move(options)),
      on_result_(std::move(on_result)),
      on_done_(std::move(on_done)),
      scheduler_(addresses_, options_.limits) {
  const unsigned seconds = (options_.time_limit_ms + 999) / 1000;
  session_ = soup_session_new_with_options(
      "max-conns", static_cast<int>(options_.limits.at_once), "max-conns-per-host",
      static_cast<int>(options_.limits.per_host), "timeout", seconds, "idle-timeout", seconds,
      "user-agent", options_.user_agent.c_str(), nullptr);
  if (!options_.ca_file.empty()) {
    GTlsDatabase* database = g_tls_file_database_new(options_.ca_file.c_str(), nullptr);
    if (database != nullptr) {
      soup_session_set_tls_database(session_, database);
      g_object_unref(database);
    }
  }
}

SiteCheck::~SiteCheck() {
  Abandon();
  *alive_ = false;
  g_object_unref(session_);
  // TLS handshakes and name lookups ran on GLib's worker threads, which
  // otherwise wait idle for more work long after the check; those idle now
  // end with it.
  g_thread_pool_stop_unused_threads();
}

void SiteCheck::Start() {
  if (started_) return;
  started_ = true;
  StartWaiting();
  if (scheduler_.Done() && !finished_) {
    finished_ = true;
    if (on_done_) on_done_();
  }
}

void SiteCheck::StartWaiting() {
  for (std::size_t index : scheduler_.StartNext()) {
    auto* fetch = new Fetch;
    fetch->check = this;
    fetch->index = index;
    fetch->address = addresses_[index];
    fetch->session = SOUP_SESSION(g_object_ref(session_));
    fetch->body_limit = options_.body_limit;
    fetch->max_redirects = options_.max_redirects;
    fetch->time_limit_ms = options_.time_limit_ms;
    running_.push_back(fetch);
    fetch->Begin();
  }
}

void SiteCheck::Report(Fetch* fetch, const Verdict& verdict) {
  running_.erase(std::find(running_.begin(), running_.end(), fetch));
  scheduler_.Finished(fetch->index);
  const std::shared_ptr<bool> alive = alive_;
  if (on_result_) on_result_(fetch->index, verdict);
  if (!*alive || finished_) return;
  StartWaiting();
  if (scheduler_.Done()) {
    finished_ = true;
    EndIdleReaders();
    if (on_done_) on_done_();
  }
}

GSubprocess* SiteCheck::TakeReader(GError** error) {
  if (!idle_readers_.empty()) {
    GSubprocess* reader = idle_readers_.back();
    idle_readers_.pop_back();
    return reader;
  }
  // A page that takes the reader longer than the time limit ends it even when
  // nothing is left to.
  const std::string seconds = std::to_string((options_.time_limit_ms + 999) / 1000);
  return g_subprocess_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                    G_SUBPROCESS_FLAGS_STDERR_SILENCE),
      error, options_.page_reader.c_str(), seconds.c_str(), nullptr);
}

void SiteCheck::ReturnReader(GSubprocess* reader) {
  if (finished_ || scheduler_.Done()) {
    g_subprocess_force_exit(reader);
    g_object_unref(reader);
    return;
  }
  idle_readers_.push_back(reader);
}

void SiteCheck::EndIdleReaders() {
  for (GSubprocess* reader : idle_readers_) {
    g_subprocess_force_exit(reader);
    g_object_unref(reader);
  }
  idle_readers_.clear();
}

void SiteCheck::Abandon() {
  EndIdleReaders();
  scheduler_.Stop();
  for (Fetch* fetch : running_) {
    fetch->check = nullptr;
    fetch->EndReader();
    g_cancellable_cancel(fetch->cancellable);
  }
  running_.clear();
}

void SiteCheck::Stop() {
  const bool was_running = Running();
  Abandon();
  if (!was_running) return;
  finished_ = true;
  if (on_done_) on_done_();
}

}  // namespace quillorn
