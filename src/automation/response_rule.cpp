#include "automation/response_rule.h"

#include <algorithm>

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

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

bool IsAttachment(std::string_view content_disposition) {
  const std::string_view type =
      TrimSpace(content_disposition.substr(0, content_disposition.find(';')));
  if (type.empty() || !std::all_of(type.begin(), type.end(), IsTokenChar)) return false;
  return !EqualsIgnoringCase(type, "inline");
}

bool ViewShowsResponse(bool type_shown, std::string_view content_disposition) {
  return type_shown && !IsAttachment(content_disposition);
}

}  // namespace quillorn
