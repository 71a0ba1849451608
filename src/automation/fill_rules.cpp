/*
 * Matches form controls to profile values by looking for fragments in their upper-case names.
 * FieldTakesText tells whether a field can be written at all, FieldRuleHolds whether a numbered
 * rule fits its name, and FieldRuleValue what that rule writes. The functions keep no state, and
 * the order in which rules are tried is left to the caller.
 */
#include "automation/fill_rules.h"

#include <glib.h>

#include <initializer_list>
#include <stdexcept>

#include "automation/fill_text.h"

namespace quillorn {
namespace {

bool ContainsAny(std::string_view name, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    if (Contains(name, word)) return true;
  }
  return false;
}

// Rule 1 accepts these names and rule 8 refuses them, so SITE_NAME gets the title and not the
// owner's name.
bool HoldsSiteName(std::string_view name) {
  return ContainsAny(name, {"LINK_NAME", "SITE_NAME", "SITENAME", "LINKNAME"});
}

}  // namespace

// Rules are tested one at a time and can overlap: BACK_URL satisfies both 2 and 7. A number
// outside 1 to 8 throws.
bool FieldRuleHolds(int rule, std::string_view upper_name) {
  switch (rule) {
    case 1:
      return Contains(upper_name, "TIT") || HoldsSiteName(upper_name);
    case 2:
      return ContainsAny(upper_name, {"URL", "SITE_LINK"});
    case 3:
      return ContainsAny(upper_name, {"DES", "DSC", "CONT"});
    case 4:
      return Contains(upper_name, "KEY");
    case 5:
      return Contains(upper_name, "MAIL");
    case 6:
      return FieldAsksForPassword(upper_name);
    case 7:
      // Both words must be present to rule a name out: BACK_TEXT_CODE is refused, BACK_CODE still
      // matches.
      return ContainsAny(upper_name, {"REC", "RLINK", "BACK"}) &&
             !(Contains(upper_name, "TEXT") && Contains(upper_name, "CODE"));
    case 8:
      return Contains(upper_name, "NAME") && !HoldsSiteName(upper_name);
  }
  throw std::out_of_range("no field rule " + std::to_string(rule));
}

bool FieldAsksForPassword(std::string_view upper_name) { return Contains(upper_name, "PASS"); }

// The numbers must stay paired with those in FieldRuleHolds. The result refers into `values`, so
// it is valid only as long as they are.
const std::string& FieldRuleValue(int rule, const FillValues& values) {
  const SiteProfile& p = values.ActiveProfile;
  switch (rule) {
    case 1:
      return p.Title;
    case 2:
      return p.Url;
    case 3:
      return p.Description;
    case 4:
      return p.Keywords;
    case 5:
      return p.OwnerEmail;
    case 6:
      return values.Password;
    case 7:
      return p.ReciprocalUrl;
    case 8:
      return p.OwnerName;
  }
  throw std::out_of_range("no field rule " + std::to_string(rule));
}

bool FieldTakesText(const FieldTraits& traits, std::string_view upper_name) {
  if (traits.read_only || Contains(upper_name, "CAPTCHA")) return false;
  static constexpr std::string_view kNoText[] = {
      "submit", "button", "reset", "image", "checkbox",       "radio", "file", "number",
      "range",  "color",  "date",  "time",  "datetime-local", "month", "week", "datetime"};
  for (std::string_view type : kNoText) {
    // The lengths are compared first because the comparison covers only the listed type's length;
    // without that, "date" would also match a longer type starting with it.
    if (traits.input_type.size() == type.size() &&
        g_ascii_strncasecmp(traits.input_type.data(), type.data(), type.size()) == 0) {
      return false;
    }
  }
  // A type not in the list, an empty one included, counts as taking text.
  return true;
}

bool CategoryListRuleHolds(std::string_view upper_name) { return Contains(upper_name, "CAT"); }

bool AffListRuleHolds(std::string_view upper_name) { return Contains(upper_name, "AFF"); }

// The comparison is exact, so a tag in lower case would come out as kOther.
ElementKind KindOfTag(std::string_view upper_tag) {
  if (upper_tag == "SELECT") return ElementKind::kList;
  if (upper_tag == "INPUT" || upper_tag == "TEXTAREA" || upper_tag == "PASSWORD") {
    return ElementKind::kField;  // PASSWORD is a tag name, not an input type
  }
  return ElementKind::kOther;
}

}  // namespace quillorn
