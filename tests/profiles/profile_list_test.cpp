// The profile list's order and its preselection, without widgets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/profile_list.h"

namespace quillorn {
namespace {

using ::testing::ElementsAreArray;
using namespace std::string_literals;

SortedProfileNames Names(const std::vector<std::string>& added) {
  SortedProfileNames names;
  for (const std::string& name : added) names.Add(name);
  return names;
}

std::vector<std::string> Entries(const SortedProfileNames& names) {
  std::vector<std::string> entries;
  for (int i = 0; i < names.Count(); ++i) entries.push_back(names.Text(i));
  return entries;
}

TEST(SortedProfileNames, KeepsAlphabeticalOrderIgnoringCaseAndTheNamesOwnBytes) {
  struct Case {
    std::vector<std::string> added, expected;
  } cases[] = {
      {{"b", "C", "a"}, {"a", "b", "C"}},
      // The empty name sorts first.
      {{"Zed", ""}, {"", "Zed"}},
      // Names that sort equal keep the order they came in.
      {{"shop", "Shop", "SHOP", "a"}, {"a", "shop", "Shop", "SHOP"}},
      // Names that are not UTF-8 sort by their shown text (here both the
      // replacement character) and keep their bytes.
      {{"\xff", "\xfe"}, {"\xff", "\xfe"}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Entries(Names(c.added)), ElementsAreArray(c.expected));
  }
  SortedProfileNames names = Names({"a", "c"});
  EXPECT_EQ(names.Add("B"), 1);
  EXPECT_EQ(names.Add("d"), 3);
}

TEST(SortedProfileNames, PreselectsTheFirstEntryThatContainsTheTitle) {
  struct Case {
    std::vector<std::string> added;
    std::string title;
    int expected;
  } cases[] = {
      {{}, "", -1},
      {{"Shop", "My Shop"}, "Shop", 0},   // "My Shop" comes first and contains it
      {{"", "b", "a"}, "", 1},            // the empty entry contains nothing
      {{""}, "", 0},                      // no entry contains it: the first
      {{"a shop", "b Shop"}, "Shop", 1},  // case counts
      {{"alpha", "beta"}, "gamma", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(c.added).Preselected(c.title), c.expected) << "title \"" << c.title << "\"";
  }
}

}  // namespace
}  // namespace quillorn
