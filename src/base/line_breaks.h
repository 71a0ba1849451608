// Files hold CR LF line breaks; GTK text views hold LF. These convert at the
// boundary between the two.
#pragma once

#include <string>
#include <string_view>

namespace quillorn {

// Every LF not already preceded by CR becomes CR LF.
std::string ToCrLf(std::string_view text);
// Every CR LF becomes LF; a lone CR stays.
std::string ToLf(std::string_view text);

}  // namespace quillorn
