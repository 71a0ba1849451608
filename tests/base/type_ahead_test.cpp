/*
 * Feeds typed characters to TypeAhead and compares the entry it answers after each one with a
 * table. Time is a plain number handed in with the character, so pauses are simulated and the test
 * never waits. Each case starts with a fresh TypeAhead, and an answer that found something becomes
 * the current entry for the next character.
 */
#include "base/type_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillorn {
namespace {

// Both are in the unit of the time given to Type. The pause that ends a prefix lies between them.
constexpr int64_t kSoon = 300'000;     // within the pause
constexpr int64_t kLater = 1'500'000;  // after it

// The constructor is implicit and its gaps have a default, so a case can give just {U"bra"}.
struct Keys {
  Keys(std::u32string t, std::vector<int64_t> g = {}) : typed(std::move(t)), gaps(std::move(g)) {}
  std::u32string typed;
  std::vector<int64_t> gaps;  // before each character after the first; kSoon when missing
};

struct Case {
  const char* what;
  std::vector<std::string> labels;
  int current;
  Keys keys;
  // One answer for each character typed, -1 for no match. With "bra" from Alpha, "b" goes to beta
  // (1), "br" no longer fits beta and goes to Bravo (2), and "bra" stays there.
  std::vector<int> moves;  // the answer after each character
};

TEST(TypeAhead, MovesToTheEntryWhoseLabelStartsWithWhatWasTyped) {
  const std::vector<std::string> dirs = {"Alpha", "beta", "Bravo", "Charlie", "Bravissimo"};
  const std::vector<Case> cases = {
      {"a letter goes to the next entry starting with it", dirs, 0, {U"b"}, {1}},
      {"the prefix grows while letters come soon", dirs, 0, {U"bra"}, {1, 2, 2}},
      {"a grown prefix keeps the current entry while it still matches",
       dirs,
       2,
       {U"brav"},
       {4, 4, 4, 4}},
      {"a pause starts the prefix again", dirs, 0, {U"bc", {kLater}}, {1, 3}},
      {"without the pause the same letters find nothing", dirs, 0, {U"bc"}, {1, -1}},
      {"a repeated letter steps through the entries starting with it",
       dirs,
       0,
       {U"bbbb"},
       {1, 2, 4, 1}},
      {"… in either case", dirs, 0, {U"bBb"}, {1, 2, 4}},
      {"the search wraps round to the top", dirs, 3, {U"a"}, {0}},
      {"a single letter matching only the current entry stays on it", dirs, 3, {U"c"}, {3}},
      {"nothing current: the first match from the top", dirs, -1, {U"b"}, {1}},
      {"case is ignored both ways", {"alpha", "BETA"}, 0, {U"Be"}, {1, 1}},
      {"no match moves nothing", dirs, 1, {U"z"}, {-1}},
      {"non-ASCII letters fold: Ä finds äpfel, Σ finds ς",
       {"Zebra", "äpfel", "ςigma"},
       0,
       {U"Ä"},
       {1}},
      {"final sigma", {"Zebra", "äpfel", "ςigma"}, 0, {U"Σ"}, {2}},
      {"folding that lengthens: ß finds SSH", {"Alpha", "SSH Sites", "Straße"}, 0, {U"ß"}, {1}},
      {"… and straß finds Strasse", {"Alpha", "Strasse"}, 0, {U"straß"}, {1, 1, 1, 1, 1}},
      {"invalid bytes in a label do not stop the search",
       {"\xff\xfe", "x\xffy", "xz"},
       0,
       {U"xz"},
       {1, 2}},
      {"an empty list", {}, -1, {U"a"}, {-1}},
  };
  for (const Case& c : cases) {
    TypeAhead typing;
    int64_t time = 5'000'000;
    int current = c.current;
    std::vector<int> moves;
    for (size_t i = 0; i < c.keys.typed.size(); ++i) {
      // Gap i - 1 lies before character i. In "bc" with one kLater gap, "c" starts a new prefix
      // and finds Charlie; with kSoon the prefix is "bc" and finds nothing.
      if (i > 0) time += i - 1 < c.keys.gaps.size() ? c.keys.gaps[i - 1] : kSoon;
      // at() throws on an index outside the list, so a search that runs past either end fails the
      // test.
      const int move = typing.Type(c.keys.typed[i], time, static_cast<int>(c.labels.size()),
                                   current, [&](int index) { return c.labels.at(index); });
      moves.push_back(move);
      // A miss leaves the current entry alone, as the next search starts from the entry still
      // selected.
      if (move >= 0) current = move;
    }
    EXPECT_EQ(moves, c.moves) << c.what;
  }
}

}  // namespace
}  // namespace quillorn
