/*
 * Makes today's date for record lines and tests whether text has that shape.
 */
#include "records/record_date.h"

#include <glib.h>

namespace quillorn {

std::string LocalDate() {
  GDateTime* now = g_date_time_new_now_local();
  gchar* text = g_date_time_format(now, "%Y-%m-%d");
  // A failed format gives an empty date, which IsRecordDate refuses.
  std::string date = text != nullptr ? text : "";
  g_free(text);
  g_date_time_unref(now);
  return date;
}

bool IsRecordDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!g_ascii_isdigit(text[i])) return false;
  }
  return true;
}

}  // namespace quillorn
