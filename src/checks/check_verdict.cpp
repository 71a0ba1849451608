#include "checks/check_verdict.h"

#include <charconv>

#include "base/same_site.h"

namespace quillorn {

namespace {

constexpr std::string_view kAnswers = "answers";
constexpr std::string_view kNoForm = "no form";
constexpr std::string_view kMoved = "moved to another site";
constexpr std::string_view kNoAnswer = "no answer";
constexpr std::string_view kErrorPrefix = "error ";

std::string FailureText(FetchFailure failure) {
  switch (failure) {
    case FetchFailure::kNone:
      return {};
    case FetchFailure::kNotWebAddress:
      return "not a web address";
    case FetchFailure::kNameNotFound:
      return "name not found";
    case FetchFailure::kRefused:
      return "connection refused";
    case FetchFailure::kReset:
      return "connection reset";
    case FetchFailure::kTls:
      return "TLS failure";
    case FetchFailure::kTimeLimit:
      return "time limit";
    case FetchFailure::kRedirectLoop:
      return "redirect loop";
    case FetchFailure::kOther:
      return "failed";
  }
  return "failed";
}

}  // namespace

std::string VerdictWord(const Verdict& verdict) {
  switch (verdict.kind) {
    case VerdictKind::kAnswers:
      return std::string(kAnswers);
    case VerdictKind::kNoForm:
      return std::string(kNoForm);
    case VerdictKind::kMoved:
      return std::string(kMoved);
    case VerdictKind::kError:
      return std::string(kErrorPrefix) + std::to_string(verdict.status);
    case VerdictKind::kNoAnswer:
      return std::string(kNoAnswer);
  }
  return std::string(kNoAnswer);
}

std::optional<Verdict> VerdictFromWord(std::string_view word) {
  if (word == kAnswers) return Verdict{VerdictKind::kAnswers};
  if (word == kNoForm) return Verdict{VerdictKind::kNoForm};
  if (word == kMoved) return Verdict{VerdictKind::kMoved};
  if (word == kNoAnswer) return Verdict{VerdictKind::kNoAnswer};
  if (!word.starts_with(kErrorPrefix)) return std::nullopt;
  const std::string_view digits = word.substr(kErrorPrefix.size());
  if (digits.size() != 3 || digits[0] < '4' || digits[0] > '9') return std::nullopt;
  int status = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), status);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return Verdict{VerdictKind::kError, status};
}

bool IsPageType(std::string_view content_type) {
  return content_type.empty() || content_type == "text/html" ||
         content_type == "application/xhtml+xml";
}

Verdict Judge(std::string_view address, const FetchOutcome& outcome) {
  if (!outcome.unfollowed_redirect.empty()) {
    return {VerdictKind::kMoved, 0, outcome.unfollowed_redirect + " (not followed)"};
  }
  if (outcome.failure != FetchFailure::kNone) {
    std::string detail = FailureText(outcome.failure);
    if (!outcome.failure_text.empty()) {
      detail = outcome.failure == FetchFailure::kOther ? outcome.failure_text
                                                       : detail + " (" + outcome.failure_text + ")";
    }
    return {VerdictKind::kNoAnswer, 0, detail};
  }
  if (!outcome.final_address.empty() && !SameSite(outcome.final_address, address)) {
    return {VerdictKind::kMoved, 0, outcome.final_address};
  }
  if (outcome.status >= 400) return {VerdictKind::kError, outcome.status, outcome.reason};
  if (!IsPageType(outcome.content_type)) {
    return {VerdictKind::kNoForm, 0, "not a web page (" + outcome.content_type + ")"};
  }
  if (!outcome.fillable_form) return {VerdictKind::kNoForm, 0, "no field to fill"};
  return {VerdictKind::kAnswers, 0, {}};
}

}  // namespace quillorn
