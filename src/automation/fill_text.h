// The string tests of the form filler's rules. Strings are byte strings.
#pragma once

#include <string>
#include <string_view>

namespace quillorn {

// Upper-cases tag names, element names, option texts and the option keywords
// alike: a..z become A..Z; every other character of valid UTF-8 becomes its
// simple Unicode upper case (one character for one, so "ß" stays "ß" and
// "ı" becomes "I"); bytes that are not valid UTF-8 stay as they are.
//
// The mapping ignores the locale on purpose: a locale-aware upper-casing turns
// "i" into "İ" under a Turkish locale, and "link_name" would no longer contain
// "LINK_NAME".
std::string UpperCase(std::string_view text);

// Whether `needle` occurs anywhere in `haystack`, byte for byte. An empty
// haystack contains nothing, not even the empty string; a non-empty haystack
// contains the empty string.
bool Contains(std::string_view haystack, std::string_view needle);

}  // namespace quillorn
