// Widgets show UTF-8 only; the core keeps bytes exactly as read. What a
// widget shows has invalid bytes replaced; what a widget returns is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quillorn {

// `bytes` as valid UTF-8, invalid sequences replaced by U+FFFD.
std::string DisplayText(std::string_view bytes);

// DisplayText cut to at most `max_chars` characters (with "…" after a cut),
// for one-line labels: a line of megabytes would stall text layout.
std::string DisplayLine(std::string_view bytes, size_t max_chars = 1000);

// The key that sorts `bytes` as the user's language orders text, case
// ignored: keys compare as their texts should (byte-wise, with <).
std::string SortKey(std::string_view bytes);

}  // namespace quillorn
