/*
 * Rebuilds the context menu WebKit proposes for a page from a list of sections and entries.
 * Entries that map to a stock action are carried out by WebKit itself; the others become items
 * backed by a GSimpleAction that calls back into the browser. The callback is copied into each of
 * these items, so they work after the rebuilding call has returned, and nothing is kept here
 * between two menus.
 */
#include "automation/webkit_page_menu.h"

#include <map>
#include <memory>
#include <utility>

#include <glib/gi18n.h>

namespace quillorn {

namespace {

// The engine's stock action of an item that is the engine's own.
WebKitContextMenuAction StockActionOf(PageMenuItem item) {
  switch (item) {
    case PageMenuItem::kCopyLinkAddress:
      return WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD;
    case PageMenuItem::kCut:
      return WEBKIT_CONTEXT_MENU_ACTION_CUT;
    case PageMenuItem::kCopy:
      return WEBKIT_CONTEXT_MENU_ACTION_COPY;
    case PageMenuItem::kPaste:
      return WEBKIT_CONTEXT_MENU_ACTION_PASTE;
    case PageMenuItem::kSelectAll:
      return WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL;
    default:
      // No stock action marks the item as the browser's own, and ReplacePageMenu then builds it
      // with BrowserItem. A new PageMenuItem value needs a case here or in BrowserItemLabel, or it
      // reaches BrowserItem with a null label.
      return WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
  }
}

// The label of a browser's item; null for the engine's own.
const char* BrowserItemLabel(PageMenuItem item) {
  switch (item) {
    case PageMenuItem::kBack:
      return _("_Back");
    case PageMenuItem::kForward:
      return _("_Forward");
    case PageMenuItem::kReload:
      return _("_Reload");
    case PageMenuItem::kStop:
      return _("_Stop");
    case PageMenuItem::kFillAgain:
      return _("F_ill Again");
    case PageMenuItem::kUndoFill:
      return _("_Undo Fill");
    default:
      return nullptr;
  }
}

// What one item needs when it is chosen. The signal connection made in BrowserItem owns it and
// deletes it when the connection goes.
struct ItemRun {
  std::function<void(PageMenuItem)> run;
  PageMenuItem item;
};

void OnActivate(GSimpleAction*, GVariant*, gpointer data) {
  const auto* item_run = static_cast<const ItemRun*>(data);
  item_run->run(item_run->item);
}

WebKitContextMenuItem* BrowserItem(const PageMenuEntry& entry,
                                   const std::function<void(PageMenuItem)>& run) {
  GSimpleAction* action = g_simple_action_new(
      ("page-" + std::to_string(static_cast<int>(entry.item))).c_str(), nullptr);
  g_simple_action_set_enabled(action, entry.enabled);
  g_signal_connect_data(
      action, "activate", G_CALLBACK(OnActivate), new ItemRun{run, entry.item},
      [](gpointer data, GClosure*) { delete static_cast<ItemRun*>(data); }, GConnectFlags{});
  WebKitContextMenuItem* item = webkit_context_menu_item_new_from_gaction(
      G_ACTION(action), BrowserItemLabel(entry.item), nullptr);
  // The menu item holds its own reference to the action, so the one from g_simple_action_new is
  // given up.
  g_object_unref(action);
  return item;
}

}  // namespace

PageHit PageHitOf(WebKitHitTestResult* hit) {
  return {.link = webkit_hit_test_result_context_is_link(hit) != FALSE,
          .editable = webkit_hit_test_result_context_is_editable(hit) != FALSE,
          .selection = webkit_hit_test_result_context_is_selection(hit) != FALSE};
}

void ReplacePageMenu(WebKitContextMenu* menu, const PageMenu& page_menu,
                     std::function<void(PageMenuItem)> run) {
  // The engine's own items, kept for their enabled state.
  std::map<WebKitContextMenuAction, WebKitContextMenuItem*> proposed;
  for (GList* l = webkit_context_menu_get_items(menu); l != nullptr; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    // The reference keeps the item alive through the removal below. Only the first item of an
    // action is taken, since overwriting an entry would lose the reference it holds.
    if (!proposed.contains(action)) proposed[action] = WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item));
  }
  webkit_context_menu_remove_all(menu);

  for (const auto& section : page_menu) {
    // The menu was just emptied, so this counts the items added so far and no separator lands at
    // the top.
    if (webkit_context_menu_get_n_items(menu) > 0) {
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    }
    for (const PageMenuEntry& entry : section) {
      const WebKitContextMenuAction stock = StockActionOf(entry.item);
      if (entry.item == PageMenuItem::kCopyLinkAddress) {
        webkit_context_menu_append(menu, webkit_context_menu_item_new_from_stock_action_with_label(
                                             stock, _("Copy Link A_ddress")));
      } else if (stock != WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION) {
        // The entry's enabled flag has no effect on this path; it counts only for items made by
        // BrowserItem.
        auto found = proposed.find(stock);
        webkit_context_menu_append(
            menu, found != proposed.end() ? found->second
                                          : webkit_context_menu_item_new_from_stock_action(stock));
      } else {
        webkit_context_menu_append(menu, BrowserItem(entry, run));
      }
    }
  }
  // Gives back the references taken above; the menu has its own to the items it received again.
  for (auto& [action, item] : proposed) g_object_unref(item);
}

}  // namespace quillorn
