/*
 * Checks the byte shift that hides addresses in the directory list file: decoding lowers each byte
 * by a depth and wraps below zero by 255. Fixed bytes pin down the arithmetic, then the special
 * depths are compared with the ordinary ones they stand for. The last tests go through depths 1 to
 * 254, showing that no decoded byte is 255 and that decoding undoes encoding.
 */
#include "directories/codec.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

// Byte 255 is left out because decoding never yields it, so it could not survive the round trip.
std::string AllBytesBelow255() {
  std::string bytes;
  for (int c = 0; c <= 254; ++c) bytes.push_back(static_cast<char>(c));
  return bytes;
}

TEST(DirectoryCodec, ShiftsEveryByteDownAndWrapsBy255) {
  EXPECT_EQ(DirectoryCodec::Decode("", ListDepth), "");
  EXPECT_EQ(DirectoryCodec::Decode("\x0b", 10), "\x01");
  // Below the depth the code wraps by 255, not 256: 3 - 10 + 255 = 248.
  EXPECT_EQ(DirectoryCodec::Decode("\x03", 10), "\xf8");
  // 0 - 1 + 255 = 254. The string is built by count because a literal would end at its zero byte.
  EXPECT_EQ(DirectoryCodec::Decode(std::string(1, '\0'), 1), "\xfe");
  // 255 is not special either: 255 - 1 = 254.
  EXPECT_EQ(DirectoryCodec::Decode("\xff", 1), "\xfe");
  EXPECT_EQ(DirectoryCodec::Decode("abc", 1), "`ab");
}

TEST(DirectoryCodec, DepthZeroMeansDefaultAndLargeDepthsMean254) {
  std::string data;
  for (int c = 0; c <= 255; ++c) data.push_back(static_cast<char>(c));
  EXPECT_EQ(DirectoryCodec::Decode(data, 0), DirectoryCodec::Decode(data, DefaultDepth));
  for (int depth : {255, 256, 1000, 2147483647}) {
    EXPECT_EQ(DirectoryCodec::Decode(data, depth), DirectoryCodec::Decode(data, 254)) << depth;
  }
}

TEST(DirectoryCodec, EveryDecodedCodeLiesBelow255) {
  std::string data;
  for (int c = 0; c <= 255; ++c) data.push_back(static_cast<char>(c));
  for (int depth = 1; depth <= 254; ++depth) {
    for (char c : DirectoryCodec::Decode(data, depth))
      EXPECT_LT(static_cast<unsigned char>(c), 255);
  }
}

TEST(DirectoryCodec, UndoesTheFileEncodingForEveryByteAndDepth) {
  const std::string plain = AllBytesBelow255();
  for (int depth = 1; depth <= 254; ++depth) {
    ASSERT_EQ(DirectoryCodec::Decode(DirectoryCodec::Encode(plain, depth), depth), plain) << depth;
  }
  const std::string address = "www.example.org/submit.php?cat=7&lang=en";
  EXPECT_EQ(DirectoryCodec::Decode(DirectoryCodec::Encode(address, ListDepth), ListDepth), address);
}

}  // namespace
}  // namespace quillorn
