// Checking a list of addresses over HTTP (libsoup): each address is asked
// for once with GET, on the caller's main context, never blocking it. The
// session keeps no cookies and sends nothing of a profile; redirects are
// followed by hand, to web addresses only and at most `max_redirects` times;
// each address has `time_limit_ms` in all, the reading of its page included;
// at most `body_limit` bytes of a page are read and then handed to a page
// reader, a process of its own (`quillorn-page-reader`, html_page.h), which
// reads one page after another (at most one reader for each request that may
// run at once): a page the parser would take minutes over is ended with its
// reader after two seconds of reading (or at the time limit, if sooner), and Stop or the check's
// end kills every reader, so that nothing of a check goes on after it. The pace is the scheduler's
// (check_scheduler.h); the verdicts are Judge's (check_verdict.h).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checks/check_scheduler.h"
#include "checks/check_verdict.h"

// libsoup's session and GLib's process and error, kept out of this header.
typedef struct _SoupSession SoupSession;
typedef struct _GSubprocess GSubprocess;
typedef struct _GError GError;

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

class SiteCheck {
 public:
  // Called for each address as its verdict is known, by index into the list.
  using ResultHandler = std::function<void(std::size_t index, const Verdict& verdict)>;
  // Called once, when every address has its verdict or the check was stopped.
  using DoneHandler = std::function<void()>;

  SiteCheck(std::vector<std::string> addresses, SiteCheckOptions options, ResultHandler on_result,
            DoneHandler on_done);
  // Stops the check (without calling the done handler).
  ~SiteCheck();
  SiteCheck(const SiteCheck&) = delete;
  SiteCheck& operator=(const SiteCheck&) = delete;

  void Start();
  // Ends every request at once; their verdicts are never reported. Calls the
  // done handler when the check was running.
  void Stop();
  bool Running() const { return started_ && !finished_; }
  const CheckScheduler& Scheduler() const { return scheduler_; }

 private:
  struct Fetch;
  friend struct Fetch;

  void StartWaiting();
  void Report(Fetch* fetch, const Verdict& verdict);
  void Abandon();
  // A page reader waiting for a page, or a new one (nullptr, with `error`,
  // when it cannot start); one that answered is given back for the next page.
  GSubprocess* TakeReader(GError** error);
  void ReturnReader(GSubprocess* reader);
  // Ends the readers that wait: nothing more is to be read.
  void EndIdleReaders();

  std::vector<std::string> addresses_;
  SiteCheckOptions options_;
  ResultHandler on_result_;
  DoneHandler on_done_;
  CheckScheduler scheduler_;
  SoupSession* session_ = nullptr;
  std::vector<Fetch*> running_;
  std::vector<GSubprocess*> idle_readers_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace quillorn
