// What the latest verification of a listing found, in the words the user
// reads: whether the directory shows a link to the profile's site, and where.
//   listed      a link to the site was found; `place` says where, `rel` the
//               link's rel words among nofollow, sponsored and ugc
//   not found   the listing page, or the directory's search, shows no link
//   no search   no listing page was given and the directory has no search
//               form to ask
//   lost        listed at an earlier verification, not found now
//   blocked     the directory answered 401, 403 or 429, or a challenge page
//   no answer   the directory could not be reached (the detail says why)
// A row never verified reads "not verified".
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillorn {

// In the order the window sorts them and counts them.
enum class ListingKind { kListed, kLost, kNotFound, kNoSearch, kBlocked, kNoAnswer, kNotVerified };
inline constexpr std::size_t kListingKindCount = 7;

enum class ListingPlace {
  kNone,
  kListingPage,    // on the listing page the user gave
  kResults,        // on the directory's search results
  kDirectoryPage,  // on the directory's own page of the listing
  kRedirect,       // through the directory's redirect
};

struct ListingState {
  ListingKind kind = ListingKind::kNotVerified;
  ListingPlace place = ListingPlace::kNone;  // for kListed
  std::string rel;  // "nofollow", "sponsored ugc": RelWords of the link found

  bool operator==(const ListingState&) const = default;
};

// "listed", "not found", "no search", "lost", "blocked", "no answer",
// "not verified".
std::string ListingKindWord(ListingKind kind);
std::optional<ListingKind> ListingKindFromWord(std::string_view word);
// "", "on the listing page", "on the results", "on its page in the
// directory", "through the directory's redirect".
std::string ListingPlaceWord(ListingPlace place);
std::optional<ListingPlace> ListingPlaceFromWord(std::string_view word);

// How a state reads in the window: "listed on the results (nofollow)",
// "lost", "not verified".
// Files and exports keep it in these words in every language.
std::string ListingText(const ListingState& state);
// The same in the user's language, and a state's word alone.
std::string ShownListingText(const ListingState& state);
std::string ShownListingKind(ListingKind kind);

// The words of a link's rel attribute that tell how the link counts, in this
// order and each once: "nofollow", "sponsored", "ugc"; others are left out.
std::string RelWords(std::string_view rel_attribute);

// The state a verification leaves, given the one before it: a listing found
// before and not found now is lost, and stays lost until it is found again.
// A verification that cannot tell ("no search", "blocked", "no answer") leaves
// its own state, for the user to see, and keeps the place of the state before
// it: a state other than "listed" with a place remembers where the listing
// was last seen, so that a later verification that does not find it reads
// "lost". ListingText shows no place but a listing's.
ListingState AfterVerification(const ListingState& before, const ListingState& found);

// The counts of a verification as it goes, like the check's.
class ListingTally {
 public:
  explicit ListingTally(std::size_t total) : total_(total) {}
  void Add(ListingKind kind) { ++counts_[static_cast<std::size_t>(kind)]; }
  std::size_t Count(ListingKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  std::size_t Verified() const;
  std::size_t Total() const { return total_; }
  // "N of M verified".
  std::string ProgressText() const;
  // "2 listed, 1 lost, 3 not found": only the states seen, in ListingKind's
  // order. Both texts are in the user's language.
  std::string CountsText() const;

 private:
  std::size_t total_;
  std::array<std::size_t, kListingKindCount> counts_{};
};

}  // namespace quillorn
