#include "checks/site_check.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <string>
#include <utility>

namespace quillorn {

struct SiteCheck::Fetch {
  gint64 deadline_us = 0;  // when the time limit ends, on the monotonic clock
  PageFetch* request = nullptr;
  PageReaders::Read* reading = nullptr;
  FetchOutcome outcome;
};

SiteCheck::SiteCheck(std::vector<std::string> addresses, SiteCheckOptions options,
                     ResultHandler on_result, DoneHandler on_done)
    : addresses_(std::move(addresses)),
      options_(std::move(options)),
      on_result_(std::move(on_result)),
      on_done_(std::move(on_done)),
      scheduler_(addresses_, options_.limits),
      session_(MakeCheckSession(options_)),
      // A page that takes the reader longer than the time limit ends it even
      // when nothing is left to.
      readers_(options_.page_reader, {std::to_string((options_.time_limit_ms + 999) / 1000)},
               PageReaders::AnswerForm::kOneByte) {}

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
    Fetch& fetch = running_[index];
    fetch.deadline_us = g_get_monotonic_time() + gint64{options_.time_limit_ms} * 1000;
    PageRequest request;
    request.address = addresses_[index];
    fetch.request =
        PageFetch::Start(session_, std::move(request), options_, fetch.deadline_us,
                         [this, index](PageAnswer answer) { Fetched(index, std::move(answer)); });
  }
}

void SiteCheck::Fetched(std::size_t index, PageAnswer answer) {
  Fetch& fetch = running_.at(index);
  fetch.request = nullptr;
  fetch.outcome = std::move(answer.outcome);
  if (!answer.read) return Report(index);
  // The page goes to a page reader of the check, which answers one byte.
  std::string page_address = fetch.outcome.final_address;
  for (std::size_t at = page_address.find('\n'); at != std::string::npos;
       at = page_address.find('\n', at)) {
    page_address.replace(at, 1, "%0A");
  }
  std::string request = page_address + '\n' + std::to_string(answer.body.size()) + '\n';
  request += answer.body;
  answer.body = {};
  fetch.reading =
      readers_.Start(std::move(request), fetch.deadline_us,
                     [this, index](PageReaders::Result result) { Read(index, std::move(result)); });
}

void SiteCheck::Read(std::size_t index, PageReaders::Result result) {
  Fetch& fetch = running_.at(index);
  fetch.reading = nullptr;
  FetchOutcome& outcome = fetch.outcome;
  if (result.answer == "1" || result.answer == "0") {
    outcome.fillable_form = *result.answer == "1";
  } else if (result.timed_out) {
    outcome.failure = FetchFailure::kTimeLimit;
  } else {
    // The reader could not start, or it failed (before it took the whole
    // page, or after).
    outcome.failure = FetchFailure::kOther;
    outcome.failure_text =
        result.failure_text.empty() ? "the page could not be read" : result.failure_text;
  }
  Report(index);
}

void SiteCheck::Report(std::size_t index) {
  const Verdict verdict = Judge(addresses_[index], running_.at(index).outcome);
  running_.erase(index);
  scheduler_.Finished(index);
  const std::shared_ptr<bool> alive = alive_;
  if (on_result_) on_result_(index, verdict);
  if (!*alive || finished_) return;
  StartWaiting();
  if (scheduler_.Done()) {
    finished_ = true;
    readers_.Close();
    if (on_done_) on_done_();
  }
}

void SiteCheck::Abandon() {
  readers_.Close();
  scheduler_.Stop();
  for (auto& [index, fetch] : running_) {
    if (fetch.request != nullptr) fetch.request->Cancel();
    if (fetch.reading != nullptr) fetch.reading->Cancel();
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
