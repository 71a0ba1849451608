// The form filler's rules. Every test is made on an upper-cased element name.
//
// The field rule table, for INPUT, TEXTAREA and PASSWORD elements:
//   1  contains TIT, LINK_NAME, SITE_NAME, SITENAME or LINKNAME   -> Title
//   2  contains URL or SITE_LINK                                 -> Url
//   3  contains DES, DSC or CONT                                 -> Description
//   4  contains KEY                                              -> Keywords
//   5  contains MAIL                                             -> OwnerEmail
//   6  contains PASS                                             -> Password,
//                                                                   on the
//                                                                   directory's
//                                                                   site only
//   7  contains REC, RLINK or BACK, unless it contains both
//      TEXT and CODE                                             -> ReciprocalUrl
//   8  contains NAME and none of LINK_NAME, SITE_NAME, SITENAME,
//      LINKNAME                                                  -> OwnerName
// Every rule that holds writes its value, in rule order, so the last one
// that holds decides what the field keeps. The rules write only into fields
// that hold free text a person types (FieldTakesText): a value the page keeps
// for itself (a button's label, a choice's value, a token, a read-only code to
// copy) is never overwritten.
//
// The list rules, for SELECT elements, L1 before L2:
//   L1  contains CAT  -> select every option whose upper-cased text contains
//                        the upper-cased CategoryOption
//   L2  contains AFF  -> likewise with AffOption
#pragma once

#include <string>
#include <string_view>

#include "automation/fill_values.h"
#include "automation/page_model.h"

namespace quillorn {

inline constexpr int kFieldRuleCount = 8;

// Whether field rule `rule` (1..8) holds for a field named `upper_name`.
bool FieldRuleHolds(int rule, std::string_view upper_name);

// Whether a field named `upper_name` asks for a password: rule 6 holds.
bool FieldAsksForPassword(std::string_view upper_name);

// The value that field rule `rule` (1..8) writes.
const std::string& FieldRuleValue(int rule, const FillValues& values);

// Whether the field rules may write into a field of this kind named
// `upper_name`. Never into buttons (submit, button, reset, image), choices
// (checkbox, radio), file inputs, inputs whose type cannot hold the text
// (number, range, color, and the date and time types), read-only fields, or
// fields whose name holds CAPTCHA (an answer the user types, or a token the
// page keeps). Text, search, url, tel, email, password and hidden inputs,
// inputs of a missing or unknown type, text areas and PASSWORD elements take
// text.
bool FieldTakesText(const FieldTraits& traits, std::string_view upper_name);

// Rule L1 and rule L2 apply to a list named `upper_name`.
bool CategoryListRuleHolds(std::string_view upper_name);
bool AffListRuleHolds(std::string_view upper_name);

// Which kind of element an upper-cased tag name makes.
enum class ElementKind { kOther, kField, kList };
ElementKind KindOfTag(std::string_view upper_tag);

}  // namespace quillorn
