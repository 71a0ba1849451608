#include "directories/codec.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

std::string AllBytesBelow255() {
  std::string bytes;
  for (int c = 0; c <= 254; ++c) bytes.push_back(static_cast<char>(c));
  return bytes;
}

TEST(Sub3, ShiftsEveryByteDownAndWrapsBy255) {
  const Cls5 codec;
  EXPECT_EQ(codec.Sub3("", ListDepth), "");
  EXPECT_EQ(codec.Sub3("\x0b", 10), "\x01");
  // Below the depth the code wraps by 255, not 256: 3 - 10 + 255 = 248.
  EXPECT_EQ(codec.Sub3("\x03", 10), "\xf8");
  EXPECT_EQ(codec.Sub3(std::string(1, '\0'), 1), "\xfe");
  // 255 is not special either: 255 - 1 = 254.
  EXPECT_EQ(codec.Sub3("\xff", 1), "\xfe");
  EXPECT_EQ(codec.Sub3("abc", 1), "`ab");
}

TEST(Sub3, DepthZeroMeansDefaultAndLargeDepthsMean254) {
  const Cls5 codec;
  std::string data;
  for (int c = 0; c <= 255; ++c) data.push_back(static_cast<char>(c));
  EXPECT_EQ(codec.Sub3(data, 0), codec.Sub3(data, DefaultDepth));
  for (int depth : {255, 256, 1000, 2147483647}) {
    EXPECT_EQ(codec.Sub3(data, depth), codec.Sub3(data, 254)) << depth;
  }
}

TEST(Sub3, EveryDecodedCodeLiesBelow255) {
  const Cls5 codec;
  std::string data;
  for (int c = 0; c <= 255; ++c) data.push_back(static_cast<char>(c));
  for (int depth = 1; depth <= 254; ++depth) {
    for (char c : codec.Sub3(data, depth)) EXPECT_LT(static_cast<unsigned char>(c), 255);
  }
}

TEST(Sub3, UndoesTheFileEncodingForEveryByteAndDepth) {
  const Cls5 codec;
  const std::string plain = AllBytesBelow255();
  for (int depth = 1; depth <= 254; ++depth) {
    ASSERT_EQ(codec.Sub3(EncodeLine(plain, depth), depth), plain) << depth;
  }
  const std::string address = "www.example.org/submit.php?cat=7&lang=en";
  EXPECT_EQ(codec.Sub3(EncodeLine(address, ListDepth), ListDepth), address);
}

}  // namespace
}  // namespace quillorn
