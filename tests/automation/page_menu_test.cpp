#include "automation/page_menu.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

using Item = PageMenuItem;

std::vector<PageMenuEntry> Navigation(const BrowsingState& s) {
  return {{Item::kBack, s.can_go_back},
          {Item::kForward, s.can_go_forward},
          {Item::kReload, s.has_page},
          {Item::kStop, s.loading}};
}

TEST(PageMenu, OffersTheItemsOfWhatWasClicked) {
  const BrowsingState shown{.has_page = true};
  const std::vector<PageMenuEntry> editing = {
      {Item::kCut}, {Item::kCopy}, {Item::kPaste}, {Item::kSelectAll}};
  struct Case {
    const char* what;
    PageHit hit;
    PageMenu menu;
  };
  for (const Case& c : {
           Case{"page", {}, {Navigation(shown)}},
           Case{"link", {.link = true}, {{{Item::kCopyLinkAddress}}, Navigation(shown)}},
           Case{"text box", {.editable = true}, {editing, Navigation(shown)}},
           Case{"selected text in a box",
                {.editable = true, .selection = true},
                {editing, Navigation(shown)}},
           Case{"selected text", {.selection = true}, {{{Item::kCopy}}, Navigation(shown)}},
           Case{"selected link",
                {.link = true, .selection = true},
                {{{Item::kCopyLinkAddress}}, {{Item::kCopy}}, Navigation(shown)}},
       }) {
    EXPECT_EQ(PageMenuFor(c.hit, shown), c.menu) << c.what;
  }
}

TEST(PageMenu, EnablesTheBrowsersItemsOnlyWhenTheyCanAct) {
  for (const BrowsingState& state : {
           BrowsingState{},
           BrowsingState{.can_go_back = true, .has_page = true},
           BrowsingState{.can_go_forward = true, .has_page = true, .loading = true},
           BrowsingState{.can_go_back = true, .can_go_forward = true, .loading = true},
       }) {
    const PageMenu menu = PageMenuFor({}, state);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0], Navigation(state));
  }
}

TEST(PageMenu, OffersTheFillsItemsLastWhereThePageIsFilled) {
  using Fill = std::vector<PageMenuEntry>;
  struct Case {
    const char* what;
    BrowsingState state;
    Fill fill;
  } cases[] = {
      {"a page",
       {.has_page = true, .offers_fill = true},
       {{Item::kFillAgain, true}, {Item::kUndoFill, false}}},
      {"a filled page",
       {.has_page = true, .offers_fill = true, .can_undo_fill = true},
       {{Item::kFillAgain, true}, {Item::kUndoFill, true}}},
      {"a load",
       {.has_page = true, .loading = true, .offers_fill = true, .can_undo_fill = true},
       {{Item::kFillAgain, false}, {Item::kUndoFill, false}}},
      {"no page", {.offers_fill = true}, {{Item::kFillAgain, false}, {Item::kUndoFill, false}}},
  };
  for (const Case& c : cases) {
    const PageMenu menu = PageMenuFor({.editable = true}, c.state);
    ASSERT_EQ(menu.size(), 3u) << c.what;
    EXPECT_EQ(menu[1], Navigation(c.state)) << c.what;
    EXPECT_EQ(menu[2], c.fill) << c.what;
  }
  EXPECT_EQ(PageMenuFor({}, {.has_page = true, .can_undo_fill = true}).size(), 1u)
      << "a browser that does not fill offers no fill items";
}

}  // namespace
}  // namespace quillorn
