// The page readers of one check or verification: processes of their own
// (`quillorn-page-reader`, page_reader_main.cpp) that read one page after
// another, so that a page the parser would take minutes over can be ended.
// A reader that answered waits for the next page; one that takes two seconds
// over a page (or outlives the request's deadline, if sooner) is killed and
// the page is unread. Close ends the readers that wait, and every reader
// given back after it; the destructor ends every reader at once, so that
// nothing of a check goes on after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GSubprocess GSubprocess;

namespace quillorn {

// A page holds its reader no longer than this.
inline constexpr std::int64_t kPageParseLimitMs = 2000;

class PageReaders {
 public:
  // How a reader answers a page.
  enum class AnswerForm {
    kOneByte,     // one byte
    kLengthLine,  // a line with the answer's length in bytes, then the answer
  };

  struct Result {
    std::optional<std::string> answer;  // none when the page was not read
    bool timed_out = false;             // the reader was ended at its limit
    std::string failure_text;           // why a reader could not start
  };

  // One page being read. Its handler is called once, from the main context;
  // Cancel kills its reader at once, and then the handler is never called.
  class Read {
   public:
    using Handler = std::function<void(Result result)>;
    virtual void Cancel() = 0;

   protected:
    virtual ~Read() = default;
  };

  // Readers run `program` with `arguments` (the time limit in seconds, the
  // mode).
  PageReaders(std::string program, std::vector<std::string> arguments, AnswerForm form);
  ~PageReaders();
  PageReaders(const PageReaders&) = delete;
  PageReaders& operator=(const PageReaders&) = delete;

  // Sends `request` (the page with whatever the mode asks) to a waiting
  // reader or a new one; the page is read until `deadline_us` (GLib's
  // monotonic clock) or kPageParseLimitMs from now, whichever is sooner.
  Read* Start(std::string request, std::int64_t deadline_us, Read::Handler handler);
  // Ends the readers that wait and those given back later: nothing more is
  // to be read.
  void Close();

 private:
  class Reading;
  friend class Reading;

  GSubprocess* Take(std::string& failure_text);
  void GiveBack(GSubprocess* reader);
  void Forget(Reading* reading);

  std::string program_;
  std::vector<std::string> arguments_;
  AnswerForm form_;
  std::vector<GSubprocess*> idle_;
  std::vector<Reading*> reading_;
  bool closed_ = false;
};

}  // namespace quillorn
