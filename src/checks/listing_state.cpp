/*
 * Turns listing states into words and back, and works out which state a new verification leaves.
 * The word tables are indexed by the enums' values, so one table serves writing, parsing and,
 * through gettext, display: the plain functions give the fixed words and the Shown ones the user's
 * language. RelWords brings a rel attribute to one fixed form, so that equal sets of words compare
 * equal. ListingTally keeps its counts under the same kind index and words them from a table of
 * its own.
 */
#include "checks/listing_state.h"

#include <glib.h>
#include <glib/gi18n.h>

#include "base/translations.h"

namespace quillorn {

namespace {

// The words the files hold, translated where they are shown.
constexpr const char* kKindWords[kListingKindCount] = {
    N_("listed"),  N_("lost"),      N_("not found"),   N_("no search"),
    N_("blocked"), N_("no answer"), N_("not verified")};

// The entries follow ListingPlace's order, as its value is the index here; a place added to the
// enum without an entry would be read past the end of the array.
constexpr const char* kPlaceWords[] = {"", N_("on the listing page"), N_("on the results"),
                                       N_("on its page in the directory"),
                                       N_("through the directory's redirect")};

// The counts of each state as the window shows them.
constexpr char kCountContext[] = "listing count";
// NC_ marks a string for the translators and yields the bare format, so the context must be given
// again at the lookup: the literal here and kCountContext have to stay the same.
constexpr const char* kKindCounts[kListingKindCount] = {
    NC_("listing count", "%zu listed"),      NC_("listing count", "%zu lost"),
    NC_("listing count", "%zu not found"),   NC_("listing count", "%zu no search"),
    NC_("listing count", "%zu blocked"),     NC_("listing count", "%zu no answer"),
    NC_("listing count", "%zu not verified")};

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

}  // namespace

std::string ListingKindWord(ListingKind kind) { return kKindWords[static_cast<std::size_t>(kind)]; }

// The match is exact, case included, and against the untranslated words; a word in the user's
// language gives nullopt.
std::optional<ListingKind> ListingKindFromWord(std::string_view word) {
  for (std::size_t i = 0; i < kListingKindCount; ++i) {
    if (word == kKindWords[i]) return static_cast<ListingKind>(i);
  }
  return std::nullopt;
}

std::string ListingPlaceWord(ListingPlace place) {
  return kPlaceWords[static_cast<std::size_t>(place)];
}

std::optional<ListingPlace> ListingPlaceFromWord(std::string_view word) {
  for (std::size_t i = 0; i < std::size(kPlaceWords); ++i) {
    if (word == kPlaceWords[i]) return static_cast<ListingPlace>(i);
  }
  return std::nullopt;
}

std::string ListingText(const ListingState& state) {
  std::string text = ListingKindWord(state.kind);
  if (state.kind != ListingKind::kListed) return text;
  if (state.place != ListingPlace::kNone) text += ' ' + ListingPlaceWord(state.place);
  if (!state.rel.empty()) text += " (" + state.rel + ')';
  return text;
}

std::string ShownListingKind(ListingKind kind) {
  return _(kKindWords[static_cast<std::size_t>(kind)]);
}

std::string ShownListingText(const ListingState& state) {
  std::string text = ShownListingKind(state.kind);
  if (state.kind != ListingKind::kListed) return text;
  if (state.place != ListingPlace::kNone) {
    text += ' ';
    text += _(kPlaceWords[static_cast<std::size_t>(state.place)]);
  }
  // The rel words are the page's own.
  if (!state.rel.empty()) text += " (" + state.rel + ')';
  return text;
}

std::string RelWords(std::string_view rel_attribute) {
  static constexpr std::string_view kKnown[] = {"nofollow", "sponsored", "ugc"};
  bool seen[std::size(kKnown)] = {};
  std::size_t start = 0;
  while (start < rel_attribute.size()) {
    if (IsAsciiSpace(rel_attribute[start])) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < rel_attribute.size() && !IsAsciiSpace(rel_attribute[end])) ++end;
    const std::string_view word = rel_attribute.substr(start, end - start);
    for (std::size_t i = 0; i < std::size(kKnown); ++i) {
      // The sizes are compared first because the comparison stops after the word's length: "no"
      // would otherwise match "nofollow".
      if (word.size() == kKnown[i].size() &&
          g_ascii_strncasecmp(word.data(), kKnown[i].data(), word.size()) == 0) {
        seen[i] = true;
      }
    }
    start = end;
  }
  // The words come out in kKnown's order, not the attribute's: "UGC noopener Sponsored ugc" gives
  // "sponsored ugc". Its own output passes through unchanged.
  std::string words;
  for (std::size_t i = 0; i < std::size(kKnown); ++i) {
    if (!seen[i]) continue;
    if (!words.empty()) words += ' ';
    words += kKnown[i];
  }
  return words;
}

ListingState AfterVerification(const ListingState& before, const ListingState& found) {
  // A remembered place counts as listed too. Listed on the results, then blocked, leaves kBlocked
  // with kResults; if the next verification finds nothing, that place makes it kLost and not
  // kNotFound.
  const bool was_listed = before.kind == ListingKind::kListed ||
                          before.kind == ListingKind::kLost || before.place != ListingPlace::kNone;
  switch (found.kind) {
    case ListingKind::kListed:
      return found;
    case ListingKind::kNotFound:
    case ListingKind::kLost:
      if (was_listed) return {ListingKind::kLost, before.place, {}};
      return {ListingKind::kNotFound, ListingPlace::kNone, {}};
    case ListingKind::kNoSearch:
    case ListingKind::kBlocked:
    case ListingKind::kNoAnswer:
      return {found.kind, before.place, {}};
    case ListingKind::kNotVerified:
      // Nothing was learned, so the earlier state stays whole, its rel words included.
      break;
  }
  return before;
}

std::size_t ListingTally::Verified() const {
  std::size_t verified = 0;
  for (const std::size_t count : counts_) verified += count;
  return verified;
}

std::string ListingTally::ProgressText() const {
  return Printf(_("%zu of %zu verified"), Verified(), total_);
}

std::string ListingTally::CountsText() const {
  std::string text;
  for (std::size_t kind = 0; kind < counts_.size(); ++kind) {
    if (counts_[kind] == 0) continue;
    if (!text.empty()) text += ", ";
    text += Printf(g_dpgettext2(nullptr, kCountContext, kKindCounts[kind]), counts_[kind]);
  }
  return text;
}

}  // namespace quillorn
