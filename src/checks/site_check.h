// Checking a list of addresses over HTTP (libsoup): each address is asked
// for once with GET, on the caller's main context, never blocking it. The
// request is page_fetch.h's: no cookies kept, nothing of a profile sent,
// redirects followed by hand to web addresses only and at most
// `max_redirects` times, at most `body_limit` bytes of a page read. Each
// address has `time_limit_ms` in all, the reading of its page included: a
// page goes to one of the check's page readers (page_readers.h, processes of
// their own that answer whether the form filler would write a control of it,
// html_page.h; at most one reader for each request that may run at once); a
// page the parser would take minutes over is ended with its reader after two
// seconds of reading (or at the time limit, if sooner), and Stop or the
// check's end kills every reader, so that nothing of a check goes on after
// it. The pace is the scheduler's (check_scheduler.h); the verdicts are
// Judge's (check_verdict.h).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "checks/check_scheduler.h"
#include "checks/check_verdict.h"
#include "checks/page_fetch.h"
#include "checks/page_readers.h"

namespace quillorn {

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

  void StartWaiting();
  void Fetched(std::size_t index, PageAnswer answer);
  void Read(std::size_t index, PageReaders::Result result);
  void Report(std::size_t index);
  void Abandon();

  std::vector<std::string> addresses_;
  SiteCheckOptions options_;
  ResultHandler on_result_;
  DoneHandler on_done_;
  CheckScheduler scheduler_;
  SoupSession* session_ = nullptr;
  PageReaders readers_;
  std::map<std::size_t, Fetch> running_;  // by index
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace quillorn
