/*
 * Keeps one entry per web page, keyed by page id, from KeepPage until the page object goes away. A
 * weak reference then runs ForgetPage, which drops the references the entry holds and erases it.
 * FindPage lends out pointers into the map; they stay valid while other pages come and go.
 */
#include "automation/extension/page_registry.h"

#include <map>

namespace quillorn {
namespace {

std::map<guint64, PageEntry>& Pages() {
  static std::map<guint64, PageEntry> pages;
  return pages;
}

void ForgetPage(gpointer page_id, GObject*) {
  auto& pages = Pages();
  auto it = pages.find(GPOINTER_TO_SIZE(page_id));
  if (it == pages.end()) return;
  // Done before the erase, because it also cancels a pending late fill and releases the document.
  ForgetDocument(it->second);
  if (it->second.main_frame != nullptr) g_object_unref(it->second.main_frame);
  pages.erase(it);
}

}  // namespace

void KeepPage(WebKitWebPage* page) {
  const guint64 id = webkit_web_page_get_id(page);
  Pages()[id].page = page;
  g_object_weak_ref(G_OBJECT(page), ForgetPage, GSIZE_TO_POINTER(id));
}

PageEntry* FindPage(guint64 page_id) {
  auto it = Pages().find(page_id);
  return it == Pages().end() ? nullptr : &it->second;
}

void RememberMainFrame(WebKitWebPage* page, WebKitFrame* frame) {
  if (!webkit_frame_is_main_frame(frame)) return;
  PageEntry* entry = FindPage(webkit_web_page_get_id(page));
  if (entry == nullptr || entry->main_frame == frame) return;
  if (entry->main_frame != nullptr) g_object_unref(entry->main_frame);
  // The entry holds its own reference, released when another main frame replaces this one or the
  // page goes.
  entry->main_frame = WEBKIT_FRAME(g_object_ref(frame));
}

void ForgetDocument(PageEntry& entry) {
  entry.document_filled = false;
  // The values (the password among them) were for the document that went.
  entry.values.reset();
  if (entry.document != nullptr) g_object_unref(entry.document);
  entry.document = nullptr;
  if (entry.late_fill_source != 0) g_source_remove(entry.late_fill_source);
  entry.late_fill_source = 0;
}

}  // namespace quillorn
