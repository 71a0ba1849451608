// Widgets show UTF-8 only; the core keeps bytes exactly as read. What a
// widget shows has invalid bytes replaced; what a widget returns is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quillorn {

// `bytes` as valid UTF-8, invalid sequences replaced by U+FFFD.
std::string DisplayText(std::string_view bytes);

}  // namespace quillorn
