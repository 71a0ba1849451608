/*
 * Turns the outcome of a fetch into a verdict, and verdicts into words and back. Judge picks the
 * kind and writes its detail in fixed English. VerdictWord and VerdictFromWord use the same fixed
 * words, so a verdict's kind and error status can be read back in any language. ShownVerdictWord
 * and ShownDetail translate at the moment of display, and ShownDetail recognises details by their
 * exact English wording, so a phrase changed in one place must be changed in the other.
 */
#include "checks/check_verdict.h"

#include <charconv>

#include <glib/gi18n.h>

#include "base/same_site.h"
#include "base/translations.h"

namespace quillorn {

namespace {

// Matched letter by letter by VerdictFromWord, so these stay untranslated; a changed word would no
// longer be recognised in text written earlier.
constexpr std::string_view kAnswers = "answers";
constexpr std::string_view kNoForm = "no form";
constexpr std::string_view kMoved = "moved to another site";
constexpr std::string_view kNoAnswer = "no answer";
constexpr std::string_view kErrorPrefix = "error ";
constexpr std::string_view kNotFollowed = " (not followed)";
constexpr std::string_view kNotPage = "not a web page (";

// The check's and the verification's own words in the details, translated
// where they are shown.
constexpr const char* kDetailWords[] = {N_("not a web address"),  N_("name not found"),
                                        N_("connection refused"), N_("connection reset"),
                                        N_("TLS failure"),        N_("time limit"),
                                        N_("redirect loop"),      N_("failed"),
                                        N_("no field to fill"),   N_("the page could not be read"),
                                        N_("a challenge page")};

// The words returned here must also stand in kDetailWords, or ShownDetail would leave them in
// English.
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

std::string ShownVerdictWord(const Verdict& verdict) {
  switch (verdict.kind) {
    case VerdictKind::kAnswers:
      return _("answers");
    case VerdictKind::kNoForm:
      return _("no form");
    case VerdictKind::kMoved:
      return _("moved to another site");
    case VerdictKind::kError:
      return Printf(_("error %d"), verdict.status);
    case VerdictKind::kNoAnswer:
      break;
  }
  return _("no answer");
}

std::string ShownDetail(std::string_view detail) {
  for (const char* word : kDetailWords) {
    const std::string_view english = word;
    if (detail == english) return _(word);
    // A failure and the system's words for it: "TLS failure (…)".
    if (detail.starts_with(english) && detail.substr(english.size()).starts_with(" (") &&
        detail.ends_with(')')) {
      // Just the leading words are translated: "time limit (20 s)" keeps " (20 s)" as it is.
      return _(word) + std::string(detail.substr(english.size()));
    }
  }
  if (detail.ends_with(kNotFollowed)) {
    const std::string address(detail.substr(0, detail.size() - kNotFollowed.size()));
    return Printf(_("%s (not followed)"), address.c_str());
  }
  if (detail.starts_with(kNotPage) && detail.ends_with(')')) {
    // Cuts the 16 characters of the prefix and the closing bracket: "not a web page (image/png)"
    // has 26 characters, which leaves the 9 of "image/png".
    const std::string type(detail.substr(kNotPage.size(), detail.size() - kNotPage.size() - 1));
    return Printf(_("not a web page (%s)"), type.c_str());
  }
  // A verdict's word, alone or before its own detail: "error 403: Forbidden".
  const std::size_t colon = detail.find(": ");
  // Without a colon, substr takes the whole detail, so a verdict's word standing alone is tried
  // too.
  if (const auto verdict = VerdictFromWord(detail.substr(0, colon))) {
    if (colon == std::string_view::npos) return ShownVerdictWord(*verdict);
    // The rest is translated by the same rules. It is shorter by at least the word and the colon,
    // so the recursion ends.
    return ShownVerdictWord(*verdict) + ": " + ShownDetail(detail.substr(colon + 2));
  }
  // Other text, such as a server's reason or a plain address, is shown unchanged.
  return std::string(detail);
}

std::optional<Verdict> VerdictFromWord(std::string_view word) {
  if (word == kAnswers) return Verdict{VerdictKind::kAnswers};
  if (word == kNoForm) return Verdict{VerdictKind::kNoForm};
  if (word == kMoved) return Verdict{VerdictKind::kMoved};
  if (word == kNoAnswer) return Verdict{VerdictKind::kNoAnswer};
  if (!word.starts_with(kErrorPrefix)) return std::nullopt;
  const std::string_view digits = word.substr(kErrorPrefix.size());
  // Accepts three characters from 400 upwards, in line with the statuses that Judge calls errors:
  // "error 404" passes, "error 200" and "error 40" do not.
  if (digits.size() != 3 || digits[0] < '4' || digits[0] > '9') return std::nullopt;
  int status = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), status);
  // from_chars stops at the first character that is no digit, so "4x4" parses as 4 and is refused
  // because the end was not reached.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return Verdict{VerdictKind::kError, status};
}

// A missing type counts as a page, leaving the decision to the search for a form. The comparison
// is exact, so the type must come in lower case and without parameters.
bool IsPageType(std::string_view content_type) {
  return content_type.empty() || content_type == "text/html" ||
         content_type == "application/xhtml+xml";
}

// The first test that applies decides, so the order matters: a 404 page on another site is a move,
// not an error, and an error page is not searched for a form.
Verdict Judge(std::string_view address, const FetchOutcome& outcome) {
  if (!outcome.unfollowed_redirect.empty()) {
    return {VerdictKind::kMoved, 0, outcome.unfollowed_redirect + " (not followed)"};
  }
  if (outcome.failure != FetchFailure::kNone) {
    std::string detail = FailureText(outcome.failure);
    if (!outcome.failure_text.empty()) {
      // For kOther the system's own text replaces the bare "failed"; for the other failures it
      // follows in brackets, as in "connection reset (…)", the form that ShownDetail takes apart.
      detail = outcome.failure == FetchFailure::kOther ? outcome.failure_text
                                                       : detail + " (" + outcome.failure_text + ")";
    }
    return {VerdictKind::kNoAnswer, 0, detail};
  }
  // An empty final address gives nothing to compare, so it is not taken for a move.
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
