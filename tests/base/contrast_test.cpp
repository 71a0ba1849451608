#include "base/contrast.h"

#include <gtest/gtest.h>

namespace quillorn {
namespace {

Rgb Hex(unsigned rgb) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

TEST(Contrast, RatiosOfKnownPairs) {
  EXPECT_NEAR(ContrastRatio(Hex(0x000000), Hex(0xffffff)), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(Hex(0xffffff), Hex(0x000000)), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(Hex(0x777777), Hex(0x777777)), 1.0, 1e-9);
  // #767676 is the lightest grey that reads on white.
  EXPECT_GE(ContrastRatio(Hex(0x767676), Hex(0xffffff)), 4.5);
  EXPECT_LT(ContrastRatio(Hex(0x777777), Hex(0xffffff)), 4.5);
}

// The colours of the light and dark Adwaita styles: the window's background,
// a list's, and the error red both styles share.
struct StyleCase {
  const char* name;
  Rgb window, list, error, selected;
};
const StyleCase kStyles[] = {
    {"light", Hex(0xf6f5f4), Hex(0xffffff), Hex(0xcc0000), Hex(0x3584e4)},
    {"dark", Hex(0x353535), Hex(0x2d2d2d), Hex(0xcc0000), Hex(0x15539e)},
};

TEST(Contrast, ReadableOnEveryBackgroundOfTheStyle) {
  for (const StyleCase& style : kStyles) {
    SCOPED_TRACE(style.name);
    for (const Rgb& preferred : {style.error, style.selected, Hex(0x808080)}) {
      const Rgb chosen = ReadableOn(preferred, {style.window, style.list});
      EXPECT_GE(ContrastRatio(chosen, style.window), kReadableContrast);
      EXPECT_GE(ContrastRatio(chosen, style.list), kReadableContrast);
    }
  }
}

TEST(Contrast, AColourThatReadsIsKeptAndOneThatDoesNotMovesTheRightWay) {
  // The error red reads on the light style as it is.
  EXPECT_EQ(ReadableOn(Hex(0xcc0000), {Hex(0xf6f5f4), Hex(0xffffff)}), Hex(0xcc0000));
  // On the dark style it is lightened, staying a red, and only as far as it
  // must: a little less would not read.
  const Rgb lighter = ReadableOn(Hex(0xcc0000), {Hex(0x353535)});
  EXPECT_GT(RelativeLuminance(lighter), RelativeLuminance(Hex(0xcc0000)));
  EXPECT_GT(lighter.red, lighter.green);
  EXPECT_LT(
      ContrastRatio({lighter.red - 0.02, lighter.green - 0.02, lighter.blue - 0.02}, Hex(0x353535)),
      kReadableContrast);
  // The selection's blue is darkened for a light window.
  const Rgb darker = ReadableOn(Hex(0x3584e4), {Hex(0xf6f5f4)});
  EXPECT_LT(RelativeLuminance(darker), RelativeLuminance(Hex(0x3584e4)));
  EXPECT_GT(darker.blue, darker.red);
  // Nothing to read on: kept.
  EXPECT_EQ(ReadableOn(Hex(0x123456), {}), Hex(0x123456));
}

TEST(Contrast, AMinimumNoColourReachesEndsInBlackOrWhite) {
  EXPECT_EQ(ReadableOn(Hex(0x808080), {Hex(0x808080)}, 21), Hex(0x000000));
  EXPECT_EQ(ReadableOn(Hex(0x808080), {Hex(0x202020)}, 21), Hex(0xffffff));
}

}  // namespace
}  // namespace quillorn
