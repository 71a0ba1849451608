/*
 * Keeps a pool of reader processes and sends each page to one of them over pipes. Start takes a
 * waiting process or launches one, and a Reading then writes the request, collects the answer and
 * reports it. A process goes back to the pool only after a complete answer; after a failure, a
 * time limit or a cancel it is killed, since its pipes may hold the rest of an exchange that the
 * next page would take for its own. Pool and readings point at each other, and either side cuts
 * the link before it goes. The callbacks run in the caller's main context, so no locks are used.
 */
#include "checks/page_readers.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "checks/page_fetch.h"

namespace quillorn {

namespace {

// An answer longer than this is no reader's.
constexpr std::size_t kAnswerLimit = 16u << 20;
constexpr gsize kAnswerChunk = 64 * 1024;

}  // namespace

// One page's exchange with one process. It deletes itself in End, which the pending callback
// reaches even after Cancel or the pool's end, so the main context must still run for it to be
// freed.
class PageReaders::Reading final : public PageReaders::Read {
 public:
  Reading(PageReaders* pool, AnswerForm form, std::string request, Handler handler)
      : pool_(pool), form_(form), request_(std::move(request)), handler_(std::move(handler)) {}

  ~Reading() override {
    if (timer_ != 0) g_source_remove(timer_);
    if (idle_ != 0) g_source_remove(idle_);
    EndReader();
    g_object_unref(cancellable_);
  }

  // Leaves the pool at once, so that the pool no longer counts this reading, while the object
  // waits for its cancelled operation or idle source to call End.
  void Cancel() override {
    handler_ = nullptr;
    Leave();
    EndReader();
    g_cancellable_cancel(cancellable_);
  }

  // The reader could not start: the handler hears it from the main context.
  void FailToStart(std::string failure_text) {
    result_.failure_text = std::move(failure_text);
    // Deferred so that Start can return the reading before its handler runs and the object is
    // deleted.
    idle_ = g_idle_add_full(G_PRIORITY_DEFAULT, &Reading::OnIdleEnd, this, nullptr);
  }

  // Takes over the reference to `reader`.
  void Begin(GSubprocess* reader, gint64 deadline_us) {
    reader_ = reader;
    const gint64 now = g_get_monotonic_time();
    // Both times are in microseconds. With the deadline 20 s away the page gets 2000 ms; with it
    // 1.5 s away, 1500 ms; with it past, 0.
    const gint64 end = std::min(deadline_us, now + kPageParseLimitMs * 1000);
    timer_ = g_timeout_add(static_cast<guint>(std::max<gint64>(0, (end - now) / 1000)),
                           &Reading::OnTimeLimit, this);
    // GLib does not copy the buffer, so request_ must stay unchanged until OnWritten.
    g_output_stream_write_all_async(g_subprocess_get_stdin_pipe(reader_), request_.data(),
                                    request_.size(), CheckIoPriority(), cancellable_,
                                    &Reading::OnWritten, this);
  }

  // The pool goes: the reader is killed, nothing is reported.
  void Orphan() {
    // Cleared before Cancel, so that Leave does not call back into a pool that is being destroyed.
    pool_ = nullptr;
    Cancel();
  }

 private:
  void Leave() {
    if (pool_ != nullptr) pool_->Forget(this);
    pool_ = nullptr;
  }

  // Kills the reader this reading holds, if any; GLib reaps it.
  void EndReader() {
    if (reader_ == nullptr) return;
    g_subprocess_force_exit(reader_);
    g_object_unref(reader_);
    reader_ = nullptr;
  }

  static gboolean OnTimeLimit(gpointer data) {
    auto* self = static_cast<Reading*>(data);
    self->timer_ = 0;
    self->result_.timed_out = true;
    // Killing the process is what stops a long parse; the cancel then brings the pending write or
    // read back, and that callback reports the time limit through End.
    self->EndReader();
    g_cancellable_cancel(self->cancellable_);
    return G_SOURCE_REMOVE;
  }

  static gboolean OnIdleEnd(gpointer data) {
    auto* self = static_cast<Reading*>(data);
    self->idle_ = 0;
    self->End();
    return G_SOURCE_REMOVE;
  }

  static void OnWritten(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Reading*>(data);
    // The page may be large and is not needed once written, so its memory is released before the
    // wait for the answer.
    self->request_.clear();
    self->request_.shrink_to_fit();
    // A write can finish just before the timer or Cancel takes the reader away, its callback
    // already queued. Success alone therefore does not prove that there is a process to read from.
    if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, nullptr) ||
        self->reader_ == nullptr) {
      return self->End();
    }
    self->ReadAnswer();
  }

  void ReadAnswer() {
    // A one-byte answer is asked for as exactly one byte, so a single read completes it.
    chunk_.resize(form_ == AnswerForm::kOneByte ? 1 : kAnswerChunk);
    g_input_stream_read_async(g_subprocess_get_stdout_pipe(reader_), chunk_.data(), chunk_.size(),
                              CheckIoPriority(), cancellable_, &Reading::OnAnswered, this);
  }

  static void OnAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<Reading*>(data);
    const gssize size = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    // Zero is the end of the output, as when the process exits, and a negative size an error; both
    // leave the result without an answer.
    if (size <= 0 || self->result_.timed_out || self->reader_ == nullptr) return self->End();
    std::string& answer = self->answer_;
    answer.append(self->chunk_.data(), static_cast<std::size_t>(size));
    if (self->form_ == AnswerForm::kOneByte) return self->Answered(std::move(answer));
    // An answer may arrive in pieces, so the length line is looked for again in all that has come.
    // For "5\nhello" line_end is 1 and 7 - 1 - 1 = 5 bytes follow, which completes it; with
    // "5\nhel" only 3 follow and reading goes on.
    const std::size_t line_end = answer.find('\n');
    if (line_end != std::string::npos) {
      char* end = nullptr;
      const unsigned long long length = std::strtoull(answer.c_str(), &end, 10);
      // The number must run right up to the line end, and the limit keeps a wrong length from
      // making answer_ grow without bound.
      if (end != answer.c_str() + line_end || length > kAnswerLimit) return self->End();
      if (answer.size() - line_end - 1 >= length) {
        return self->Answered(answer.substr(line_end + 1, length));
      }
    } else if (answer.size() > 32) {
      return self->End();  // no length line
    }
    self->ReadAnswer();
  }

  void Answered(std::string answer) {
    result_.answer = std::move(answer);
    // The process is handed back before End runs, for two reasons: EndReader would otherwise kill
    // it, and a handler that starts the next page at once can already have it.
    if (pool_ != nullptr) pool_->GiveBack(std::exchange(reader_, nullptr));
    End();
  }

  // The reading is over: its result goes to the handler, if it still waits.
  void End() {
    // Done before the handler is called, so that a handler may destroy the pool: its destructor no
    // longer finds this reading.
    Leave();
    EndReader();
    if (handler_) {
      Handler handler = std::move(handler_);
      handler(std::move(result_));
    }
    delete this;
  }

 private:
  PageReaders* pool_;
  AnswerForm form_;
  std::string request_;
  Handler handler_;
  GSubprocess* reader_ = nullptr;
  GCancellable* cancellable_ = g_cancellable_new();
  guint timer_ = 0;
  guint idle_ = 0;
  std::string answer_;
  std::string chunk_;
  Result result_;
};

PageReaders::PageReaders(std::string program, std::vector<std::string> arguments, AnswerForm form)
    : program_(std::move(program)), arguments_(std::move(arguments)), form_(form) {}

// Readings under way are not deleted here. Orphan kills their processes and drops their handlers,
// and each reading frees itself when its callback comes.
PageReaders::~PageReaders() {
  Close();
  for (Reading* reading : std::exchange(reading_, {})) reading->Orphan();
}

PageReaders::Read* PageReaders::Start(std::string request, std::int64_t deadline_us,
                                      Read::Handler handler) {
  auto* reading = new Reading(this, form_, std::move(request), std::move(handler));
  // Listed before a process is sought, so that a reading that fails to start is also known to the
  // pool until it ends.
  reading_.push_back(reading);
  std::string failure_text;
  GSubprocess* reader = Take(failure_text);
  if (reader == nullptr) {
    reading->FailToStart(std::move(failure_text));
  } else {
    reading->Begin(reader, deadline_us);
  }
  return reading;
}

GSubprocess* PageReaders::Take(std::string& failure_text) {
  if (!idle_.empty()) {
    // The process given back last is taken first; a new one is launched only when none waits, so
    // the pool grows no larger than the number of pages read at the same time.
    GSubprocess* reader = idle_.back();
    idle_.pop_back();
    return reader;
  }
  std::vector<const gchar*> argv = {program_.c_str()};
  for (const std::string& argument : arguments_) argv.push_back(argument.c_str());
  // g_subprocess_newv finds the end of the arguments by this null.
  argv.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* reader = g_subprocess_newv(
      argv.data(),
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                    G_SUBPROCESS_FLAGS_STDERR_SILENCE),
      &error);
  if (reader == nullptr) {
    failure_text = error->message;
    g_error_free(error);
  }
  return reader;
}

void PageReaders::GiveBack(GSubprocess* reader) {
  // A page still being read when Close was called may finish; its process is ended here instead of
  // waiting for work that will not come.
  if (closed_) {
    g_subprocess_force_exit(reader);
    g_object_unref(reader);
    return;
  }
  idle_.push_back(reader);
}

void PageReaders::Forget(Reading* reading) {
  // Does nothing for a reading that is not listed.
  reading_.erase(std::remove(reading_.begin(), reading_.end(), reading), reading_.end());
}

// Touches only the waiting processes, and can be called again, as the destructor does, since the
// list is emptied as it is taken.
void PageReaders::Close() {
  closed_ = true;
  for (GSubprocess* reader : std::exchange(idle_, {})) {
    g_subprocess_force_exit(reader);
    g_object_unref(reader);
  }
}

}  // namespace quillorn
