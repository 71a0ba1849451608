/*
 * Turns raw bytes into text for widgets and into sort keys, repairing them first because GLib's
 * UTF-8 functions expect valid input.
 */
#include "base/display_text.h"

#include <algorithm>

#include <glib.h>

namespace quillorn {

std::string DisplayText(std::string_view bytes) {
  if (g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) return std::string(bytes);
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string result(valid);
  g_free(valid);
  return result;
}

std::string DisplayLine(std::string_view bytes, size_t max_chars) {
  // Every character takes at most four bytes: look no further than needed.
  const size_t look = std::min(bytes.size(), max_chars * 4 + 4);
  // This may split a character, but the 4 * max_chars + 1 or more bytes before it already exceed
  // max_chars characters, so the resize drops the damage.
  std::string text = DisplayText(bytes.substr(0, look));
  const glong chars = g_utf8_strlen(text.c_str(), static_cast<gssize>(text.size()));
  if (static_cast<size_t>(chars) <= max_chars && look == bytes.size()) return text;
  if (static_cast<size_t>(chars) > max_chars) {
    // The pointer difference turns a character count into bytes.
    text.resize(g_utf8_offset_to_pointer(text.c_str(), static_cast<glong>(max_chars)) -
                text.c_str());
  }
  return text + "\u2026";
}

std::string SortKey(std::string_view bytes) {
  const std::string text = DisplayText(bytes);
  // Folded before the key is made, so case does not affect the order.
  gchar* folded = g_utf8_casefold(text.data(), static_cast<gssize>(text.size()));
  gchar* key = g_utf8_collate_key(folded, -1);
  std::string result(key);
  g_free(key);
  g_free(folded);
  return result;
}

}  // namespace quillorn
