/*
 * Folds text to upper case and searches it. Contains folds nothing itself, so a test that ignores
 * case holds when both strings have gone through UpperCase first.
 */
#include "automation/fill_text.h"

#include <glib.h>

namespace quillorn {

std::string UpperCase(std::string_view text) {
  std::string upper;
  upper.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      upper += (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 'a' + 'A') : text[i];
      ++i;
      continue;
    }
    // Rejects overlong forms, surrogates and code points above U+10FFFF.
    const gunichar c =
        g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(text.size() - i));
    // -1 marks an invalid sequence and -2 one cut off by the end of the text. One byte is copied
    // and the scan resumes at the next, so it moves forward either way.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      upper += text[i];
      ++i;
      continue;
    }
    char encoded[6];
    const int length = g_unichar_to_utf8(g_unichar_toupper(c), encoded);
    upper.append(encoded, static_cast<std::size_t>(length));
    // Steps by the length read, not the length written: "ı" is two bytes in and the one byte "I"
    // out.
    i += static_cast<std::size_t>(g_utf8_skip[byte]);
  }
  return upper;
}

bool Contains(std::string_view haystack, std::string_view needle) {
  return !haystack.empty() && haystack.find(needle) != std::string_view::npos;
}

}  // namespace quillorn
