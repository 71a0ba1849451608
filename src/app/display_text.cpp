/*
 * Copies valid UTF-8 through unchanged and lets GLib repair the rest in a buffer that is freed
 * here.
 */
#include "app/display_text.h"

#include <glib.h>

namespace quillorn {

std::string DisplayText(std::string_view bytes) {
  if (g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) return std::string(bytes);
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

}  // namespace quillorn
