// What a check of a directory's address found, in the words the user reads:
//   answers                the page holds a control the form filler would write
//   no form                the page came, but holds no such control
//   moved to another site  redirects ended on another site than the address's
//                          (the same-site rule of "submitted.txt"); the detail
//                          says where
//   error N                the final HTTP status N is 400 or above
//   no answer              the name was not found, the connection was refused
//                          or reset, TLS failed, the time limit passed or the
//                          redirects went round; the detail says which
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillorn {

enum class VerdictKind { kAnswers, kNoForm, kMoved, kError, kNoAnswer };

struct Verdict {
  Verdict() = default;
  Verdict(VerdictKind kind, int status = 0, std::string detail = {})
      : kind(kind), status(status), detail(std::move(detail)) {}

  VerdictKind kind = VerdictKind::kNoAnswer;
  int status = 0;  // the final HTTP status, for kError
  std::string detail;

  bool operator==(const Verdict&) const = default;
};

// The verdict's word as "checked.txt" carries it ("error 404"), in every
// language.
std::string VerdictWord(const Verdict& verdict);
// The verdict's word as the user reads it, in the user's language.
std::string ShownVerdictWord(const Verdict& verdict);
// A detail of a verdict or of a verification as the user reads it. The files
// keep details in the check's own words ("time limit", "https://b.example/
// (not followed)"): those words are put into the user's language, what a
// server or the system said is kept as it was said.
std::string ShownDetail(std::string_view detail);
// The kind (and status) a word names; nothing for a word the program does not
// write.
std::optional<Verdict> VerdictFromWord(std::string_view word);

// Why a request got no answer.
enum class FetchFailure {
  kNone,
  kNotWebAddress,  // the address is not http: or https:
  kNameNotFound,
  kRefused,
  kReset,
  kTls,
  kTimeLimit,
  kRedirectLoop,
  kOther,
};

// What one request of an address came to, redirects followed.
struct FetchOutcome {
  FetchFailure failure = FetchFailure::kNone;
  std::string failure_text;  // words for kOther, or more about any failure
  int status = 0;            // the final status, when there was an answer
  std::string reason;        // its reason phrase
  std::string final_address;
  // A redirect the check did not follow (to a file: or other non-web address).
  std::string unfollowed_redirect;
  // The media type of the body, lower-case and without parameters; "" when the
  // server sent none.
  std::string content_type;
  // Whether the body holds a control the form filler would write
  // (PageHasFillableControl); read only for a page of a type that can hold one.
  bool fillable_form = false;
};

// Whether a body of `content_type` is a page the check reads for a form.
bool IsPageType(std::string_view content_type);

// The verdict of a request of `address`.
Verdict Judge(std::string_view address, const FetchOutcome& outcome);

}  // namespace quillorn
