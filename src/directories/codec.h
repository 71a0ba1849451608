// The codec of "dir.txt": every byte of a line is shifted by a fixed depth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillorn {

// The shift with which "dir.txt" is encoded. No encoded byte of the shipped
// addresses may be CR or LF; the build checks this when it writes the file.
inline constexpr int32_t ListDepth = 23;
// The shift Decode uses when it is given a depth of 0.
inline constexpr int32_t DefaultDepth = 17;

class DirectoryCodec {
 public:
  // Decodes one line: each byte v becomes v - depth, plus 255 when that is
  // negative. A depth of 0 means DefaultDepth; depths above 254 mean 254.
  static std::string Decode(std::string_view data, int32_t depth);
  // The inverse of Decode for bytes 0..254: c + depth, minus 255 above 255.
  static std::string Encode(std::string_view plain, int32_t depth);
};

}  // namespace quillorn
