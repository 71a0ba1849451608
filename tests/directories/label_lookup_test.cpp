/*
 * Checks how a label is turned into an address: the table is searched from its first entry, and
 * the first address containing the label wins. The match respects case and may lie anywhere in the
 * address. No match gives an empty string, and an empty label finds the first entry that is not
 * empty.
 */
#include "directories/label_lookup.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

// The order of the arguments becomes the order of the search.
DirectoryTable TableOf(std::initializer_list<std::string> addresses) {
  DirectoryTable table;
  for (const auto& a : addresses) table.Append(a);
  return table;
}

TEST(FindDirectoryAddress, TakesTheLowestIndexContainingTheLabel) {
  const DirectoryTable table =
      TableOf({"", "http://www.alpha.example/submit.php", "http://www.beta.example/add",
               "http://www.alpha.example", "http://www.Gamma.example"});
  struct Case {
    const char* label;
    const char* address;
  } cases[] = {
      {"alpha", "http://www.alpha.example/submit.php"},  // the earlier of two wins
      {"beta", "http://www.beta.example/add"},
      {"http://www.alpha.example",
       "http://www.alpha.example/submit.php"},  // a prefix of an earlier one
      {"gamma", ""},                            // case-sensitive
      {"Gamma", "http://www.Gamma.example"},
      {"", "http://www.alpha.example/submit.php"},  // the empty label: first non-empty entry
      {"delta", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindDirectoryAddress(table, c.label), c.address) << c.label;
}

TEST(FindDirectoryAddress, EmptyTableAndEmptyEntriesFindNothing) {
  EXPECT_EQ(FindDirectoryAddress(DirectoryTable{}, ""), "");
  EXPECT_EQ(FindDirectoryAddress(TableOf({"", ""}), ""), "");
}

TEST(FindDirectoryAddress, SearchesOnlyUpToTheCount) {
  DirectoryTable table;
  std::vector<std::string> many(3000, "http://filler.example");
  // The one different address is in the last of the 3000 entries, so the search has to include the
  // entry at the count itself.
  many.back() = "http://last.example";
  table.Fill(many.begin(), many.end());
  EXPECT_EQ(FindDirectoryAddress(table, "last"), "http://last.example");
  // The full table refuses the address, so looking for it afterwards finds nothing.
  EXPECT_FALSE(table.Append("http://beyond.example"));
  EXPECT_EQ(FindDirectoryAddress(table, "beyond"), "");
}

}  // namespace
}  // namespace quillorn
