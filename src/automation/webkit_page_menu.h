// The page's context menu on a WebKit view: the engine's proposed menu made
// into the one the rule of page_menu.h gives.
#pragma once

#include <functional>

#include <webkit/webkit.h>

#include "automation/page_menu.h"

namespace quillorn {

// What the click of the engine's hit test result was on.
PageHit PageHitOf(WebKitHitTestResult* hit);

// Replaces every item of `menu` (the engine's proposal) by those of
// `page_menu`. The link's and the editing items are the engine's own
// actions (the engine's proposed item where it has one, which carries the
// engine's enabled state); the browser's items (Back, Forward, Reload, Stop)
// call `run` with the item when chosen.
void ReplacePageMenu(WebKitContextMenu* menu, const PageMenu& page_menu,
                     std::function<void(PageMenuItem)> run);

}  // namespace quillorn
