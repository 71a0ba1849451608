/*
 * Carries one page request from its address to its answer, on libsoup's asynchronous calls in the
 * caller's main context. Begin parses the address and Send issues the request; OnSent hands the
 * answer's headers to Answered, which ends the request, goes to Redirect and back to Send for the
 * next hop, or starts the loop of ReadMore and OnRead that gathers the body. Each path closes in
 * End, which calls the handler and deletes the object. One timer and one cancellable cover all
 * hops, so the deadline is for the whole chain and not for each request.
 */
#include "checks/page_fetch.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <string>
#include <utility>

#include "base/browser_address.h"
#include "base/same_site.h"

namespace quillorn {

namespace {

constexpr gsize kReadChunk = 64 * 1024;
constexpr int kIoPriority = G_PRIORITY_DEFAULT_IDLE;
// Relaxed parsing is added to the flags libsoup has for HTTP addresses, so that a malformed escape
// does not make the parse fail.
constexpr auto kUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS | G_URI_FLAGS_PARSE_RELAXED);

// GLib's error codes mean something only within their domain, so the domain is tested first. A
// body cut short (PARTIAL_INPUT) counts as a reset connection. TIMED_OUT is the socket's own
// timeout, not this request's timer, which Fail handles before it asks here.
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

// Owns itself: made by PageFetch::Start and deleted by End. Between Begin and End there is one
// pending operation or idle source whose callback holds the bare pointer, so nothing else may
// delete it.
class Fetch final : public PageFetch {
 public:
  Fetch(SoupSession* session, PageRequest request, const SiteCheckOptions& options,
        gint64 deadline_us, Handler handler)
      : session_(SOUP_SESSION(g_object_ref(session))),
        request_(std::move(request)),
        body_limit_(options.body_limit),
        max_redirects_(options.max_redirects),
        handler_(std::move(handler)) {
    // The deadline is in microseconds and the timer in milliseconds: 1,500,000 us ahead gives 1500
    // ms. A deadline already past gives 0, and the timer then fires from the main loop, not from
    // here.
    const gint64 left_ms = std::max<gint64>(0, (deadline_us - g_get_monotonic_time()) / 1000);
    timer_ = g_timeout_add(static_cast<guint>(left_ms), &Fetch::OnTimeLimit, this);
  }

  ~Fetch() override {
    if (timer_ != 0) g_source_remove(timer_);
    if (stream_ != nullptr) g_object_unref(stream_);
    if (message_ != nullptr) g_object_unref(message_);
    if (current_ != nullptr) g_uri_unref(current_);
    g_object_unref(cancellable_);
    g_object_unref(session_);
  }

  // Does not delete the object: the pending operation still has to call back. It comes back with
  // an error, passes through Fail to End, and End finds no handler and only cleans up.
  void Cancel() override {
    handler_ = nullptr;
    g_cancellable_cancel(cancellable_);
  }

  void Begin() {
    // What the browser would load: a space pasted around the address, a
    // backslash for a slash, a stray '%' it keeps as it is.
    current_ = g_uri_parse(BrowserAddress(request_.address).c_str(), kUriFlags, nullptr);
    if (current_ == nullptr || !IsWebScheme(g_uri_get_scheme(current_)) ||
        g_uri_get_host(current_) == nullptr || *g_uri_get_host(current_) == '\0') {
      answer_.outcome.failure = FetchFailure::kNotWebAddress;
      // Ended from an idle source, since End deletes the object: called directly, it would run the
      // handler within Start and leave Start returning a dangling pointer.
      idle_ = g_idle_add_full(G_PRIORITY_DEFAULT, &Fetch::OnIdleEnd, this, nullptr);
      return;
    }
    Send();
  }

 private:
  void Send() {
    // Each hop has a message of its own; the one before it is released here, and with it the
    // headers that Redirect read its Location from.
    if (message_ != nullptr) g_object_unref(message_);
    if (request_.post) {
      message_ = soup_message_new_from_uri(SOUP_METHOD_POST, current_);
      GBytes* body = g_bytes_new(request_.form_body.data(), request_.form_body.size());
      soup_message_set_request_body_from_bytes(message_, "application/x-www-form-urlencoded", body);
      g_bytes_unref(body);
    } else {
      message_ = soup_message_new_from_uri(SOUP_METHOD_GET, current_);
    }
    // Without this flag libsoup would follow redirects itself, past the scheme test and the count
    // in Redirect.
    soup_message_add_flags(message_, SOUP_MESSAGE_NO_REDIRECT);
    soup_session_send_async(session_, message_, kIoPriority, cancellable_, &Fetch::OnSent, this);
  }

  static gboolean OnTimeLimit(gpointer data) {
    auto* self = static_cast<Fetch*>(data);
    // The source goes away with G_SOURCE_REMOVE, so the id is cleared to keep the destructor from
    // removing it a second time. The request itself ends later, when the cancelled operation calls
    // back.
    self->timer_ = 0;
    self->timed_out_ = true;
    g_cancellable_cancel(self->cancellable_);
    return G_SOURCE_REMOVE;
  }

  static gboolean OnIdleEnd(gpointer data) {
    auto* self = static_cast<Fetch*>(data);
    self->idle_ = 0;
    self->End();
    return G_SOURCE_REMOVE;
  }

  // Takes over `error` and frees it. The timer ends an operation by cancelling it, which would
  // otherwise be classed as kOther, so timed_out_ is looked at first. GLib's message is kept only
  // for the two kinds where the failure alone says little.
  void Fail(GError* error) {
    FetchOutcome& outcome = answer_.outcome;
    if (timed_out_) {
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
    self->stream_ = soup_session_send_finish(SOUP_SESSION(source), result, &error);
    if (self->stream_ == nullptr) return self->Fail(error);
    self->Answered();
  }

  void Answered() {
    FetchOutcome& outcome = answer_.outcome;
    const guint status = soup_message_get_status(message_);
    SoupMessageHeaders* headers = soup_message_get_response_headers(message_);
    const char* location = soup_message_headers_get_one(headers, "Location");
    // A 3xx status without a Location is no redirect to follow and is treated below as a final
    // answer.
    if (SOUP_STATUS_IS_REDIRECTION(status) && location != nullptr && request_.follow_redirects) {
      return Redirect(location);
    }
    outcome.status = static_cast<int>(status);
    const char* reason = soup_message_get_reason_phrase(message_);
    outcome.reason = reason != nullptr ? reason : "";
    outcome.final_address = UriText(current_);
    // Noted before the status is judged, so that a challenge sent with a 403, whose body is not
    // read, is still reported.
    answer_.challenge =
        soup_message_headers_header_contains(headers, "cf-mitigated", "challenge") != FALSE;
    // libsoup gives the type without its parameters: "Text/HTML; charset=utf-8" becomes
    // "text/html" once lowered.
    const char* type = soup_message_headers_get_content_type(headers, nullptr);
    if (type != nullptr) {
      gchar* lower = g_ascii_strdown(type, -1);
      outcome.content_type = lower;
      g_free(lower);
    }
    // Reached with a Location only when the request follows no redirects; the target is reported
    // and the body left unread.
    if (SOUP_STATUS_IS_REDIRECTION(status) && location != nullptr) {
      answer_.location = BrowserAddressFrom(outcome.final_address, location);
      return End();
    }
    // The site is compared with the address first asked for, not with the last hop, so a chain
    // that leaves the site and comes back is still read.
    if (outcome.status >= 400 || !IsPageType(outcome.content_type) ||
        (!request_.read_other_site && !SameSite(outcome.final_address, request_.address))) {
      return End();
    }
    answer_.read = true;
    ReadMore();
  }

  void Redirect(const char* location) {
    GError* error = nullptr;
    // Where the browser would go: a Location is read as the browser reads it.
    const std::string target = BrowserAddressFrom(UriText(current_), location);
    GUri* next = g_uri_parse(target.c_str(), kUriFlags, &error);
    if (next == nullptr) return Fail(error);
    // The redirect's own body is dropped unread before the next request.
    g_clear_object(&stream_);
    if (!IsWebScheme(g_uri_get_scheme(next))) {
      answer_.outcome.unfollowed_redirect = UriText(next);
      g_uri_unref(next);
      return End();
    }
    g_uri_unref(current_);
    current_ = next;
    // Counted before the next request is sent: with a limit of 10, the tenth redirect is followed
    // and the eleventh ends with kRedirectLoop.
    if (++redirects_ > max_redirects_) {
      answer_.outcome.failure = FetchFailure::kRedirectLoop;
      return End();
    }
    // A redirect asks its target with GET, as the browser does after a form.
    request_.post = false;
    Send();
  }

  void ReadMore() {
    // The last read is cut to what the limit leaves: with 1,048,576 allowed and 1,000,000 held, it
    // asks for 48,576 bytes instead of 65,536. OnRead stops once the limit is reached, so the
    // subtraction cannot wrap.
    const gsize want = std::min(kReadChunk, body_limit_ - answer_.body.size());
    g_input_stream_read_bytes_async(stream_, want, kIoPriority, cancellable_, &Fetch::OnRead, this);
  }

  static void OnRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Fetch*>(data);
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (bytes == nullptr) return self->Fail(error);
    gsize size = 0;
    const auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    self->answer_.body.append(chunk != nullptr ? chunk : "", size);
    g_bytes_unref(bytes);
    // An empty read is the end of the stream. A body stopped by the limit ends the same way, as an
    // answer and not as a failure.
    if (size == 0 || self->answer_.body.size() >= self->body_limit_) return self->End();
    self->ReadMore();
  }

  // The request is over: its answer goes to the handler, if it still waits.
  void End() {
    g_clear_object(&stream_);  // the rest of a long body is never read
    if (handler_) {
      // The handler runs while the object still exists, so a Cancel from within it has valid
      // members to work on. Once it returns the object is gone, and the caller's pointer must not
      // be used again.
      Handler handler = std::move(handler_);
      handler(std::move(answer_));
    }
    delete this;
  }

  SoupSession* session_;
  PageRequest request_;
  std::size_t body_limit_;
  int max_redirects_;
  Handler handler_;
  // Shared by the sending and reading of every hop, so one cancel reaches whichever operation is
  // pending.
  GCancellable* cancellable_ = g_cancellable_new();
  guint timer_ = 0;
  guint idle_ = 0;
  bool timed_out_ = false;
  // The address of the current hop; request_.address stays as it was asked for, for the comparison
  // of sites.
  GUri* current_ = nullptr;
  int redirects_ = 0;
  SoupMessage* message_ = nullptr;
  GInputStream* stream_ = nullptr;
  PageAnswer answer_;
};

}  // namespace

SoupSession* MakeCheckSession(const SiteCheckOptions& options) {
  // libsoup counts timeouts in whole seconds and takes 0 as no timeout, so the limit is rounded
  // up: 1500 ms gives 2 and 500 ms gives 1, not 0. The exact limit is kept by each request's own
  // timer.
  const unsigned seconds = (options.time_limit_ms + 999) / 1000;
  SoupSession* session = soup_session_new_with_options(
      "max-conns", static_cast<int>(options.limits.at_once), "max-conns-per-host",
      static_cast<int>(options.limits.per_host), "timeout", seconds, "idle-timeout", seconds,
      "user-agent", options.user_agent.c_str(), nullptr);
  if (!options.ca_file.empty()) {
    GTlsDatabase* database = g_tls_file_database_new(options.ca_file.c_str(), nullptr);
    if (database != nullptr) {
      soup_session_set_tls_database(session, database);
      // The session holds a reference of its own by now.
      g_object_unref(database);
    }
  }
  return session;
}

int CheckIoPriority() { return kIoPriority; }

PageFetch* PageFetch::Start(SoupSession* session, PageRequest request,
                            const SiteCheckOptions& options, std::int64_t deadline_us,
                            Handler handler) {
  auto* fetch = new Fetch(session, std::move(request), options, deadline_us, std::move(handler));
  fetch->Begin();
  return fetch;
}

}  // namespace quillorn
