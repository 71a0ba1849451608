// The page's context menu: which items it offers for what was clicked, and
// which of them can act. The browser's own commands and the engine's editing
// commands only; nothing that opens a window, saves, prints or inspects.
#pragma once

#include <vector>

namespace quillorn {

enum class PageMenuItem {
  kCopyLinkAddress,
  kCut,
  kCopy,
  kPaste,
  kSelectAll,
  kBack,
  kForward,
  kReload,
  kStop,
  kFillAgain,
  kUndoFill,
};

// What the click was on.
struct PageHit {
  bool link = false;       // a link (text or an image inside it)
  bool editable = false;   // a text box or other editable text
  bool selection = false;  // selected text of the page
};

// What the browser can do now.
struct BrowsingState {
  bool can_go_back = false;
  bool can_go_forward = false;
  bool has_page = false;       // a page is shown (or being loaded)
  bool loading = false;        // a load is asked for or in progress
  bool offers_fill = false;    // the page is filled from a profile
  bool can_undo_fill = false;  // the page's last fill changed a control
};

struct PageMenuEntry {
  PageMenuItem item;
  // Whether the item can act. The editing items are always offered as able:
  // the engine, which knows the selection and the clipboard, disables them
  // where they cannot act.
  bool enabled = true;

  friend bool operator==(const PageMenuEntry&, const PageMenuEntry&) = default;
};

// The menu's sections, in order, each a list of items (the menu draws a line
// between two sections); an empty section is left out.
using PageMenu = std::vector<std::vector<PageMenuEntry>>;

// The menu for a click on `hit`: the link's items, the editing items (Cut,
// Copy, Paste and Select All on editable text; Copy on selected text), then
// Back, Forward, Reload and Stop, then, where the page is filled, Fill Again
// and Undo Fill; each enabled only when it can act (neither fill item while
// a load is under way).
PageMenu PageMenuFor(const PageHit& hit, const BrowsingState& state);

}  // namespace quillorn
