// The codec of "dir.txt": every byte of a line is shifted by a fixed depth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillorn {

// The shift with which "dir.txt" is encoded. No encoded byte of the shipped
// addresses may be CR or LF; the build checks this when it writes the file.
inline constexpr int32_t ListDepth = 23;
// The shift Sub3 uses when it is given a depth of 0.
inline constexpr int32_t DefaultDepth = 17;

class Cls5 {
 public:
  // Decodes one line: each byte v becomes v - depth, plus 255 when that is
  // negative. A depth of 0 means DefaultDepth; depths above 254 mean 254.
  std::string Sub3(std::string_view Data, int32_t Depth) const;
};

// The inverse of Sub3 for bytes 0..254: c + depth, minus 255 above 255.
std::string EncodeLine(std::string_view plain, int32_t depth);

}  // namespace quillorn
