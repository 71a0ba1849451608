/*
 * Gathers a burst of page changes into one fill, with one timer per page. ScheduleLateFill stamps
 * each change and starts the timer if none is pending; OnLateFillDue works out the due time from
 * the stamps and either waits again or calls FillPage. The timer carries the page's id, so a page
 * that has gone is simply not found.
 */
#include "automation/extension/late_fill.h"

#include <algorithm>

#include "automation/extension/page_fill.h"
#include "automation/extension/page_registry.h"
#include "automation/fill_message.h"

namespace quillorn {
namespace {

gboolean OnLateFillDue(gpointer page_id) {
  PageEntry* entry = FindPage(GPOINTER_TO_SIZE(page_id));
  if (entry == nullptr) return G_SOURCE_REMOVE;
  // This source ends here; a stale id would keep ScheduleLateFill from starting another.
  entry->late_fill_source = 0;
  const gint64 now = g_get_monotonic_time();
  const gint64 due = LateFillDue(entry->first_change, entry->last_change);
  if (now < due) {
    // Rounded up: 100 microseconds left become 1 ms, not 0.
    entry->late_fill_source =
        g_timeout_add(static_cast<guint>((due - now + 999) / 1000), OnLateFillDue, page_id);
    return G_SOURCE_REMOVE;
  }
  if (!entry->document_filled || !entry->values) return G_SOURCE_REMOVE;
  const FillReport report = FillPage(*entry, *entry->values);
  // Told to the main window, which has not asked: it only listens.
  webkit_web_page_send_message_to_view(
      entry->page, webkit_user_message_new(kLateFillMessage, FillReportToVariant(report)), nullptr,
      nullptr, nullptr);
  return G_SOURCE_REMOVE;
}

}  // namespace

gint64 LateFillDue(gint64 first, gint64 last) {
  // Changes at 0 and 450 ms are due at 500, not 550.
  return std::min(last + kCalmMicroseconds, first + kLongestWaitMicroseconds);
}

void ScheduleLateFill(PageEntry& entry) {
  if (!entry.document_filled) return;
  const gint64 now = g_get_monotonic_time();
  entry.last_change = now;
  if (entry.late_fill_source != 0) return;
  entry.first_change = now;
  entry.late_fill_source =
      g_timeout_add(static_cast<guint>(kCalmMicroseconds / 1000), OnLateFillDue,
                    GSIZE_TO_POINTER(webkit_web_page_get_id(entry.page)));
}

}  // namespace quillorn
