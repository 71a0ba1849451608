/*
 * Compares a box's text with what it showed: equal text saves the given bytes, other text saves
 * itself.
 */
#include "profiles/field_origins.h"

namespace quillorn {

void FieldOrigins::Remember(int box, std::string given, std::string shown) {
  // A second call for the same box replaces its record.
  origins_[box] = {std::move(given), std::move(shown)};
}

std::string FieldOrigins::Saved(int box, const std::string& text) const {
  const auto it = origins_.find(box);
  return it != origins_.end() && it->second.shown == text ? it->second.given : text;
}

bool FieldOrigins::Changed(int box, const std::string& text) const {
  const auto it = origins_.find(box);
  return it == origins_.end() || it->second.shown != text;
}

}  // namespace quillorn
