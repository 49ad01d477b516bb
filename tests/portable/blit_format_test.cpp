// The blitters' per-format values, the layout family, the product table and the exact
// brightening of box and line colours.
#include <gtest/gtest.h>

#include <cstdint>

#include "color_formats.h"
#include "draw2d/blitter.h"

namespace {

TEST(BlitFormat, GuardBitsSumMaskAndLowBitsOfTheUsualScreens) {
  struct Case {
    const ColorFormat* format;
    int index;
    std::uint32_t max[3], guard, sum, low;
  } const cases[] = {
      {&kRgb565, kScreenFormat565, {31, 63, 31}, 0x10820, 0xF7DF, 0x0821},
      {&kXrgb1555, kScreenFormat555, {31, 31, 31}, 0x8420, 0x7BDF, 0x0421},
      {&kXrgb8888, kScreenFormat888, {255, 255, 255}, 0x1010100, 0xFEFEFF, 0x010101},
  };
  for (const Case& c : cases) {
    BlitFormat f;
    ComputeBlitFormat(c.format, &f);
    EXPECT_EQ(f.formatIndex, c.index);
    EXPECT_EQ(f.bitDepth, c.format->ColorBitDepth);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.channelMax[i], c.max[i]) << i;
    EXPECT_EQ(f.guardBits, c.guard);
    EXPECT_EQ(f.sumMask, c.sum);
    EXPECT_EQ(f.lowBits, c.low);
  }
}

TEST(BlitFormat, TheKeyIsComparedOnTheColourBits) {
  BlitFormat f;
  ComputeBlitFormat(&kXrgb1555, &f);
  EXPECT_EQ(f.colorMask, 0x7FFFu);
  ComputeBlitFormat(&kXrgb8888, &f);
  EXPECT_EQ(f.colorMask, 0xFFFFFFu);
  ColorFormat palette{};
  ColorFormatPalette8(&palette);
  ComputeBlitFormat(&palette, &f);
  EXPECT_EQ(f.colorMask, 0xFFu);  // a palette index: the whole byte
}

TEST(BlitFormat, FamilyComesFromTheMasksAlone) {
  EXPECT_EQ(ScreenFormatIndexOf(&kRgb565), kScreenFormat565);
  EXPECT_EQ(ScreenFormatIndexOf(&kArgb1555), kScreenFormat555);  // alpha is not looked at
  EXPECT_EQ(ScreenFormatIndexOf(&kArgb8888), kScreenFormat888);
  const ColorFormat rgb565In32 = Masks(32, 0xF800, 0x7E0, 0x1F, 0);
  EXPECT_EQ(ScreenFormatIndexOf(&rgb565In32), kScreenFormat565);
  const ColorFormat bgr = Masks(32, 0xFF, 0xFF00, 0xFF0000, 0);
  EXPECT_EQ(ScreenFormatIndexOf(&bgr), kScreenFormatOther);
  EXPECT_EQ(ScreenFormatIndexOf(&kArgb4444), kScreenFormatOther);
}

TEST(BlitFormat, ProductTableScalesByAWeightOver256) {
  BuildProductTable();
  EXPECT_EQ(g_productTable[255][255], 254u);
  EXPECT_EQ(g_productTable[128][31], 15u);
  EXPECT_EQ(g_productTable[127][63], 31u);
  EXPECT_EQ(g_productTable[0][200], 0u);
  EXPECT_EQ(g_productTable[200][0], 0u);
}

TEST(BlitFormat, BrightenColorScalesEachComponentExactly) {
  // 5:6:5 white is 255 per component; bytes 0x80, 0x40 and 0x20 give 128, 64 and 32, packed
  // again as 16, 16 and 4.
  EXPECT_EQ(BrightenColor(&kRgb565, 0xFFFF, 0x804020), (16u << 11) | (16u << 5) | 4u);
  EXPECT_EQ(BrightenColor(&kXrgb8888, 0xFF806040, 0x80FF00), 0xFF406000u);
  EXPECT_EQ(BrightenColor(&kXrgb8888, 0x00806040, 0xFFFFFF), 0x00806040u);  // as given
  ColorFormat grey{};
  ColorFormatGrey8(&grey);
  EXPECT_EQ(BrightenColor(&grey, 200, 0x808080), 100u);  // 200 * 128 / 255, the nearest entry
}

}  // namespace
