/*
 * Pins down the plain values behind a listing's state, with no network or window involved. Kinds
 * and places must survive the trip to words and back, a state must read as fixed text, and a
 * link's rel attribute must shrink to the words that matter. The last two tests cover how a new
 * finding merges with the state before it, and how findings add up in a tally. Each test builds
 * its own data, so none depends on another having run.
 */
#include "checks/listing_state.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

using K = ListingKind;
using P = ListingPlace;

TEST(ListingState, EveryWordNamesItsKindAndPlaceAndNoOtherWordDoes) {
  // Casting the index works only while the kinds are numbered from zero without gaps; a kind
  // inside the count is then covered without editing this test.
  for (std::size_t i = 0; i < kListingKindCount; ++i) {
    const auto kind = static_cast<K>(i);
    EXPECT_EQ(ListingKindFromWord(ListingKindWord(kind)), kind) << ListingKindWord(kind);
  }
  // Places are listed by hand, so a new one has to be added here. kNone must come back as a real
  // value, unlike an unknown word, whose result tests false.
  for (const P place : {P::kNone, P::kListingPage, P::kResults, P::kDirectoryPage, P::kRedirect}) {
    EXPECT_EQ(ListingPlaceFromWord(ListingPlaceWord(place)), place) << ListingPlaceWord(place);
  }
  // Near misses: matching is exact, with no trimming and no folding of case.
  for (const std::string_view word :
       {"Listed", "listed ", "notfound", "lost\t", "on the Results"}) {
    EXPECT_FALSE(ListingKindFromWord(word)) << word;
    EXPECT_FALSE(ListingPlaceFromWord(word)) << word;
  }
}

TEST(ListingState, ReadsAsTheWindowShowsIt) {
  const struct {
    ListingState state;
    std::string text;
  } cases[] = {
      {{K::kListed, P::kResults, ""}, "listed on the results"},
      {{K::kListed, P::kDirectoryPage, "nofollow"},
       "listed on its page in the directory (nofollow)"},
      {{K::kListed, P::kRedirect, "sponsored ugc"},
       "listed through the directory's redirect (sponsored ugc)"},
      {{K::kListed, P::kListingPage, ""}, "listed on the listing page"},
      {{K::kListed, P::kNone, ""}, "listed"},
      // Where a lost or blocked listing was last seen is kept, not shown.
      {{K::kLost, P::kResults, ""}, "lost"},
      {{K::kBlocked, P::kRedirect, ""}, "blocked"},
      {{K::kNotFound, P::kNone, ""}, "not found"},
      {{K::kNoSearch, P::kNone, ""}, "no search"},
      {{K::kNoAnswer, P::kNone, ""}, "no answer"},
      {{}, "not verified"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListingText(c.state), c.text);
}

TEST(ListingState, RelKeepsTheWordsThatTellHowALinkCountsInOneOrder) {
  // Words are split at ASCII white space, lower-cased, matched whole and written once each: UGC,
  // nofollow, ugc gives "nofollow ugc".
  const struct {
    std::string_view attribute;
    std::string words;
  } cases[] = {
      {"", ""},
      {"noopener noreferrer", ""},
      {"nofollow", "nofollow"},
      {"NoFollow", "nofollow"},
      {"ugc sponsored nofollow", "nofollow sponsored ugc"},
      {"\tUGC\n\fnofollow\r  ugc ", "nofollow ugc"},
      {"nofollowed external", ""},
      {"no-follow", ""},
      {"nofollow\xc2\xa0sponsored", ""},  // a no-break space joins, as HTML has it
  };
  for (const auto& c : cases) EXPECT_EQ(RelWords(c.attribute), c.words) << c.attribute;
}

TEST(ListingState, AListingNotFoundAgainIsLostUntilItIsFound) {
  const ListingState never;
  const ListingState listed{K::kListed, P::kResults, "nofollow"};
  const ListingState elsewhere{K::kListed, P::kRedirect, ""};
  const ListingState not_found{K::kNotFound, P::kNone, ""};
  // Losing a listing keeps its place but drops its rel words, here "nofollow".
  const ListingState lost{K::kLost, P::kResults, ""};
  const ListingState blocked{K::kBlocked, P::kNone, ""};
  const ListingState blocked_after_listed{K::kBlocked, P::kResults, ""};
  const ListingState no_answer{K::kNoAnswer, P::kNone, ""};
  const ListingState no_search{K::kNoSearch, P::kNone, ""};
  // The place carries the memory: blocked with kResults, then not found, gives lost, while blocked
  // with kNone gives not found. An unverified finding changes nothing.
  const struct {
    ListingState before, found, after;
  } cases[] = {
      {never, listed, listed},
      {never, not_found, not_found},
      {not_found, not_found, not_found},
      {never, blocked, blocked},
      {listed, elsewhere, elsewhere},
      {listed, not_found, lost},
      {lost, not_found, lost},
      {lost, elsewhere, elsewhere},
      // A verification that cannot tell shows itself, and keeps in mind that
      // the listing was there.
      {listed, blocked, blocked_after_listed},
      {blocked_after_listed, not_found, lost},
      {blocked_after_listed, no_answer, {K::kNoAnswer, P::kResults, ""}},
      {listed, no_search, {K::kNoSearch, P::kResults, ""}},
      {lost, no_answer, {K::kNoAnswer, P::kResults, ""}},
      {blocked, not_found, not_found},
      {not_found, no_answer, no_answer},
      {listed, never, listed},
  };
  for (const auto& c : cases) {
    // Both blocked states print as "blocked" here, because the text leaves out their place.
    EXPECT_EQ(AfterVerification(c.before, c.found), c.after)
        << ListingText(c.before) << " then " << ListingText(c.found);
  }
}

TEST(ListingState, TheTallyCountsEachStateSeenInTheWindowsOrder) {
  ListingTally tally(9);
  EXPECT_EQ(tally.ProgressText(), "0 of 9 verified");
  EXPECT_EQ(tally.CountsText(), "");
  for (const K kind :
       {K::kNotFound, K::kListed, K::kNoAnswer, K::kNotFound, K::kLost, K::kListed, K::kNotFound}) {
    tally.Add(kind);
  }
  EXPECT_EQ(tally.Verified(), 7u);
  EXPECT_EQ(tally.Count(K::kNotFound), 3u);
  EXPECT_EQ(tally.ProgressText(), "7 of 9 verified");
  // 2 + 1 + 3 + 1 makes the 7 verified; kinds never seen are left out, and the order is not that
  // of adding.
  EXPECT_EQ(tally.CountsText(), "2 listed, 1 lost, 3 not found, 1 no answer");
}

}  // namespace
}  // namespace quillorn
