#include "directories/codec.h"

namespace quillorn {

namespace {
int32_t EffectiveDepth(int32_t depth) {
  if (depth == 0) return DefaultDepth;
  if (depth > 254) return 254;
  return depth;
}
}  // namespace

std::string Cls5::Sub3(std::string_view Data, int32_t Depth) const {
  const int32_t d = EffectiveDepth(Depth);
  std::string result(Data.size(), '\0');
  for (size_t i = 0; i < Data.size(); ++i) {
    int32_t r = static_cast<unsigned char>(Data[i]) - d;
    if (r < 0) r += 255;
    result[i] = static_cast<char>(static_cast<unsigned char>(r));
  }
  return result;
}

std::string EncodeLine(std::string_view plain, int32_t depth) {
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
