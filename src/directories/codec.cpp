/*
 * Shifts every byte up or down by one depth, modulo 255, so that text encoded with a depth decodes
 * with the same one.
 */
#include "directories/codec.h"

namespace quillorn {

namespace {
int32_t EffectiveDepth(int32_t depth) {
  if (depth == 0) return DefaultDepth;
  if (depth > 254) return 254;
  return depth;
}
}  // namespace

std::string DirectoryCodec::Decode(std::string_view data, int32_t depth) {
  const int32_t d = EffectiveDepth(depth);
  std::string result(data.size(), '\0');
  for (size_t i = 0; i < data.size(); ++i) {
    int32_t r = static_cast<unsigned char>(data[i]) - d;
    // With depth 23, byte 10 gives -13 and wraps to 242; Encode turns 242 into 265 and wraps it
    // back to 10.
    if (r < 0) r += 255;
    result[i] = static_cast<char>(static_cast<unsigned char>(r));
  }
  return result;
}

std::string DirectoryCodec::Encode(std::string_view plain, int32_t depth) {
  const int32_t d = EffectiveDepth(depth);
  std::string result(plain.size(), '\0');
  for (size_t i = 0; i < plain.size(); ++i) {
    int32_t c = static_cast<unsigned char>(plain[i]) + d;
    if (c > 255) c -= 255;
    result[i] = static_cast<char>(static_cast<unsigned char>(c));
  }
  return result;
}

}  // namespace quillorn
