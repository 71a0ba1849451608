/*
 * Judges a response by its disposition type, the trimmed text before the first semicolon, and by
 * whether the view can show its content type.
 */
#include "automation/response_rule.h"

#include <algorithm>

#include <glib.h>

namespace quillorn {

namespace {

bool IsTokenChar(char c) {
  constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
  return c > 0x20 && c < 0x7f && kSeparators.find(c) == std::string_view::npos;
}

std::string_view TrimSpace(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool IsAttachment(std::string_view content_disposition) {
  const std::string_view type =
      TrimSpace(content_disposition.substr(0, content_disposition.find(';')));
  // In "filename=a" the equals sign is no token character, so the value names no type.
  if (type.empty() || !std::all_of(type.begin(), type.end(), IsTokenChar)) return false;
  constexpr std::string_view kInline = "inline";
  // The size test comes first, so "inlined" is an attachment and the comparison stays inside the
  // view, which need not end in a null.
  return type.size() != kInline.size() ||
         g_ascii_strncasecmp(type.data(), kInline.data(), kInline.size()) != 0;
}

bool ViewShowsResponse(bool type_shown, std::string_view content_disposition) {
  return type_shown && !IsAttachment(content_disposition);
}

}  // namespace quillorn
