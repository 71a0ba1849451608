// One request of a page over HTTP (libsoup), as the check and the listing
// verification make it: GET, or POST with a form's body; redirects followed by
// hand, to web addresses only, each Location read as the browser reads it
// (BrowserAddressFrom), at most `max_redirects` times, or not followed at all
// (its Location is given); nothing after the request's deadline; at most
// `body_limit` bytes of a page read. The requests run on the caller's main
// context, never blocking it, below the window's drawing and input.
//
// The session (MakeCheckSession) keeps no cookies (it has no cookie jar),
// sends the options' user agent and nothing else of a profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "checks/check_scheduler.h"
#include "checks/check_verdict.h"

// libsoup's session, kept out of this header.
typedef struct _SoupSession SoupSession;

namespace quillorn {

struct SiteCheckOptions {
  std::string user_agent;
  unsigned time_limit_ms = 20000;
  std::size_t body_limit = 1024 * 1024;
  int max_redirects = 10;
  CheckLimits limits;
  // Trust this certificate authority file instead of the system's (tests).
  std::string ca_file;
  // The page reader executable (in the program folder beside the program).
  std::string page_reader;
};

// A session for the requests of one check or verification (its reference is
// the caller's): the options' pace, user agent and time limit, no cookie jar.
SoupSession* MakeCheckSession(const SiteCheckOptions& options);

// Below the window's drawing and input, beside its idle work: a check that has
// much to read never holds the window up.
int CheckIoPriority();

struct PageRequest {
  std::string address;  // read as the browser reads it (BrowserAddress)
  bool post = false;
  std::string form_body;  // for POST: application/x-www-form-urlencoded
  bool follow_redirects = true;
  // Whether the body of a page on another site than `address` is read (a
  // page is read only for a status below 400 and a type IsPageType takes).
  bool read_other_site = false;
};

struct PageAnswer {
  // The failure, the final status, reason, address and type (and a redirect
  // to a non-web address, unfollowed); fillable_form is left to the caller.
  FetchOutcome outcome;
  // Whether the page was read: an answer below 400, of a type IsPageType
  // takes, on the address's site (or any, with read_other_site).
  bool read = false;
  std::string body;  // the page read, at most the options' body_limit bytes
  // For a request that follows no redirect: where a redirect pointed, read
  // as the browser reads it ("" when the answer was no redirect).
  std::string location;
  // The server said the answer is a challenge ("cf-mitigated: challenge").
  bool challenge = false;
};

// One request under way. It ends by itself after calling its handler once;
// Cancel ends it at once, and then its handler is never called.
class PageFetch {
 public:
  using Handler = std::function<void(PageAnswer answer)>;

  // Starts `request` in `session`; no answer comes after `deadline_us` (on
  // GLib's monotonic clock): then the outcome's failure is kTimeLimit. The
  // handler is called from the main context, never from within Start.
  static PageFetch* Start(SoupSession* session, PageRequest request,
                          const SiteCheckOptions& options, std::int64_t deadline_us,
                          Handler handler);
  virtual void Cancel() = 0;

 protected:
  virtual ~PageFetch() = default;
};

}  // namespace quillorn
