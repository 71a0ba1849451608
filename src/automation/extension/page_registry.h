// What the extension keeps for each page of its web process: the page's main
// frame, the profile values of its last fill, and the fill of controls that
// arrived later, waiting for the page to calm down.
#pragma once

#include <webkit/webkit-web-process-extension.h>

#include <optional>

#include "automation/fill_values.h"

namespace quillorn {

struct PageEntry {
  WebKitWebPage* page = nullptr;
  // Owned: a reference is held while it is known.
  WebKitFrame* main_frame = nullptr;
  // The values the page's document was filled with at its load; controls that
  // arrive later are filled with these, once the document has had that fill.
  std::optional<FillValues> values;
  bool document_filled = false;
  // Owned: the main frame's document that the fills were for, as the
  // program's script world sees it.
  JSCValue* document = nullptr;
  // The late fill waiting for a burst of changes to end (a GLib source), and
  // the burst's first and last change (monotonic microseconds).
  guint late_fill_source = 0;
  gint64 first_change = 0;
  gint64 last_change = 0;
};

// Starts keeping an entry for `page`, dropped when the page goes.
void KeepPage(WebKitWebPage* page);
// The entry of the page `page_id`; nullptr when the page is gone.
PageEntry* FindPage(guint64 page_id);

// Records `frame` as its page's main frame when it is one.
void RememberMainFrame(WebKitWebPage* page, WebKitFrame* frame);
// The page's document was replaced: a late fill waiting for the old one is
// dropped with the values it would have used, and the new one waits for its
// own fill.
void ForgetDocument(PageEntry& entry);

}  // namespace quillorn
