/*
 * Keeps the characters typed in quick succession as a prefix and looks through the labels for one
 * that starts with it. Prefix and label are both case-folded as UTF-8 before they are compared.
 */
#include "base/type_ahead.h"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "base/display_text.h"

namespace quillorn {

namespace {

std::string Folded(const std::string& utf8) {
  std::unique_ptr<gchar, decltype(&g_free)> folded(
      g_utf8_casefold(utf8.data(), static_cast<gssize>(utf8.size())), g_free);
  return folded ? std::string(folded.get()) : std::string();
}

std::string Utf8(const std::u32string& chars) {
  std::string text;
  for (char32_t c : chars) {
    char buffer[6];
    // g_unichar_to_utf8 writes up to six bytes and no terminator, so the text is appended by the
    // length it returns.
    text.append(buffer, static_cast<size_t>(g_unichar_to_utf8(c, buffer)));
  }
  return text;
}

// Whether `label` (bytes as read) starts with `folded_prefix`, case ignored.
// Folding never makes a text shorter, so folding as many characters of the
// label as the prefix has is enough.
bool StartsWith(const std::string& label, const std::string& folded_prefix, size_t prefix_chars) {
  const std::string text = DisplayText(label);
  const char* end = text.data();
  const char* const stop = text.data() + text.size();
  for (size_t i = 0; i < prefix_chars && end < stop; ++i) end = g_utf8_next_char(end);
  const std::string head = Folded(std::string(text.data(), std::min(end, stop)));
  return head.compare(0, folded_prefix.size(), folded_prefix) == 0;
}

}  // namespace

int TypeAhead::Type(char32_t typed, int64_t time, int count, int current,
                    const std::function<std::string(int)>& label) {
  // A time earlier than the last one also starts a new prefix, since the pause cannot be told from
  // it.
  if (prefix_.empty() || time - last_time_ > kPauseMicroseconds || time < last_time_) {
    prefix_.clear();
  }
  last_time_ = time;
  // The character joins the prefix even when the list is empty or nothing matches, so it still
  // counts for the next one typed.
  prefix_.push_back(typed);
  if (count <= 0) return -1;

  const std::string first = Folded(Utf8(prefix_.substr(0, 1)));
  const bool repeated = std::all_of(prefix_.begin() + 1, prefix_.end(), [&](char32_t c) {
    return Folded(Utf8(std::u32string(1, c))) == first;
  });
  const std::u32string sought = repeated ? prefix_.substr(0, 1) : prefix_;
  const std::string folded = Folded(Utf8(sought));
  const size_t chars = static_cast<size_t>(g_utf8_strlen(folded.data(), -1));
  // With 5 entries and current 4, a single letter starts at 5, which wraps to 0, and reaches entry
  // 4 itself at the last step. A current outside the list starts the search at 0.
  const int start =
      current < 0 || current >= count ? 0 : (sought.size() == 1 ? current + 1 : current);
  for (int step = 0; step < count; ++step) {
    const int index = (start + step) % count;
    if (StartsWith(label(index), folded, chars)) return index;
  }
  return -1;
}

}  // namespace quillorn
