#include "directories/directory_navigator.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace quillorn {
namespace {

using testing::FakeList;
using testing::RecordingBrowser;

// The list of a started program: the ten labels and two added links, with a
// table that has one address for each.
class NavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::string_view label : kBuiltInLabels) {
      state.Directories.Append("http://www." + std::string(label) + ".example/submit");
    }
    AddBuiltInLabels(list);
    for (const char* link : {"http://added.example/one", "http://added.example/two"}) {
      list.Append(link);
      state.Directories.Append(link);
    }
    list.on_selected = [this](int index) { navigator.OnSelected(index); };
  }

  std::string AddressOf(int entry) const {
    return entry < 10 ? "http://www." + std::string(kBuiltInLabels[entry]) + ".example/submit"
                      : list.entries[entry];
  }

  DirectoryState state;
  FakeList list;
  RecordingBrowser browser;
  DirectoryNavigator navigator{state, list, browser};
};

TEST_F(NavigatorTest, BuiltInLabelsComeInTheirOrder) {
  ASSERT_EQ(list.Count(), 12);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(list.Text(i), kBuiltInLabels[i]);
}

TEST_F(NavigatorTest, ClickingAnEntryStopsAndOpensItsAddress) {
  list.Click(3);
  EXPECT_EQ(state.CurrentIndex, 3);
  EXPECT_EQ(browser.calls, (std::vector<std::string>{"Stop", "Navigate(" + AddressOf(3) + ")"}));
}

TEST_F(NavigatorTest, NextAfterAClickOpensTheFollowingEntries) {
  list.Click(5);
  for (int expected : {6, 7}) {
    browser.calls.clear();
    navigator.Next();
    EXPECT_EQ(state.CurrentIndex, expected);
    EXPECT_EQ(list.Current(), expected);
    // The selection opens it, and Next asks once more; the last request stays.
    const std::string navigate = "Navigate(" + AddressOf(expected) + ")";
    EXPECT_EQ(browser.calls, (std::vector<std::string>{"Stop", navigate, "Stop", navigate}));
  }
}

TEST_F(NavigatorTest, NextWithoutAClickStartsFromEntryZero) {
  state.CurrentIndex = 0;
  list.current = 0;
  navigator.Next();
  EXPECT_EQ(state.CurrentIndex, 1);
  EXPECT_EQ(browser.LastAddress(), AddressOf(1));
}

TEST_F(NavigatorTest, NextOnTheLastEntryDoesNothing) {
  list.Click(11);
  browser.calls.clear();
  navigator.Next();
  EXPECT_EQ(state.CurrentIndex, 11);
  EXPECT_EQ(list.Current(), 11);
  EXPECT_TRUE(browser.calls.empty());
}

TEST_F(NavigatorTest, AnUnknownOrEmptyLabelOpensTheFirstMatchOrNothing) {
  list.Append("nowhere");
  list.Append("");
  list.Click(12);
  EXPECT_EQ(browser.LastAddress(), "");
  list.Click(13);  // the empty label is in every non-empty address
  EXPECT_EQ(browser.LastAddress(), AddressOf(0));
}

TEST_F(NavigatorTest, AfterAnEntryIsRemovedNextCountsOnFromTheSameEntry) {
  list.Append("http://added.example/three");
  state.Directories.Append("http://added.example/three");
  struct Case {
    int current, removed, current_after;
  } cases[] = {
      {11, 10, 10},  // an entry before it: the current one moves up
      {10, 11, 10},  // one after it: nothing moves
      {11, 11, 11},  // the current one: the entry now in its place
      {12, 12, 11},  // the last one: the entry before it
  };
  for (const Case& c : cases) {
    FakeList shorter = list;
    DirectoryNavigator on_shorter{state, shorter, browser};
    state.CurrentIndex = c.current;
    shorter.entries.erase(shorter.entries.begin() + c.removed);
    on_shorter.OnRemoved(c.removed);
    EXPECT_EQ(state.CurrentIndex, c.current_after) << c.current << " " << c.removed;
  }
  EXPECT_EQ(PlaceAfterRemoval(-1, 10, 12), -1);
  EXPECT_EQ(PlaceAfterRemoval(3, 10, 12), 3);

  // Removing the current entry: "Next" opens the one after the entry that
  // took its place.
  list.Append("http://added.example/four");
  state.Directories.Append("http://added.example/four");
  list.Click(11);
  list.entries.erase(list.entries.begin() + 11);
  navigator.OnRemoved(11);
  list.current = 11;
  navigator.Next();
  EXPECT_EQ(state.CurrentIndex, 12);
  EXPECT_EQ(browser.LastAddress(), "http://added.example/four");
}

}  // namespace
}  // namespace quillorn
