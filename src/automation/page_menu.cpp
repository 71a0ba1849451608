/*
 * Builds the context menu as plain data from what was clicked and what the browser can do now,
 * without acting on either.
 */
#include "automation/page_menu.h"

namespace quillorn {

PageMenu PageMenuFor(const PageHit& hit, const BrowsingState& state) {
  PageMenu menu;
  const auto add_section = [&menu](std::vector<PageMenuEntry> section) {
    if (!section.empty()) menu.push_back(std::move(section));
  };
  if (hit.link) add_section({{PageMenuItem::kCopyLinkAddress}});
  if (hit.editable) {
    // Editable text is tested before a selection, so a click on selected text in a box gives one
    // Copy, not two.
    add_section({{PageMenuItem::kCut},
                 {PageMenuItem::kCopy},
                 {PageMenuItem::kPaste},
                 {PageMenuItem::kSelectAll}});
  } else if (hit.selection) {
    add_section({{PageMenuItem::kCopy}});
  }
  add_section({{PageMenuItem::kBack, state.can_go_back},
               {PageMenuItem::kForward, state.can_go_forward},
               {PageMenuItem::kReload, state.has_page},
               {PageMenuItem::kStop, state.loading}});
  if (state.offers_fill) {
    // During a load both items stay in the menu but are disabled; the section disappears just when
    // offers_fill is false.
    add_section({{PageMenuItem::kFillAgain, state.has_page && !state.loading},
                 {PageMenuItem::kUndoFill, state.can_undo_fill && !state.loading}});
  }
  return menu;
}

}  // namespace quillorn
