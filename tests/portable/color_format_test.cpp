/*
 * Checks the colour format functions in both directions, from components to a pixel value and
 * back, and also how a format is derived from masks and how two formats are compared. Several
 * tests run a table of hand-worked cases through one loop. The same format type serves direct
 * colour, where masks place the channels inside the pixel, and palettes, where the pixel is an
 * index and any masks give the byte order of the entries. SplitColor takes no format and reads the
 * global screen format, so a test that changes that global has to restore it.
 */
#include "image/color_format.h"

#include <gtest/gtest.h>

#include "color_formats.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Its colour channels are wider than the 8-bit components passed in, so it exercises scaling up as
// well as cutting down.
const ColorFormat kArgb2101010 = Masks(32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000);

// The format is held by pointer, so a row can name the global screen format and see its value when
// the loop runs. The expected value is the whole pixel, spare bits included.
struct ColorCase {
  const char* name;
  const ColorFormat* format;
  int r, g, b;
  std::uint32_t expected;
};

// Each component is reduced to its low 8 bits and then shifted to the channel width. In 5:6:5,
// 0x1FF counts as 0xFF, -1 as 0xFF and 0x100 as 0, which gives 0xF800 | 0x7E0 = 0xFFE0. Wider
// channels take the component in their top bits, so 255 becomes 255 << 2 in a 10-bit channel. The
// last row needs the screen format still in its initial state.
TEST(ColorFormatMakeColor, DropsLowBitsAndSetsSpareBits) {
  const ColorCase cases[] = {
      {"565 white", &kRgb565, 255, 255, 255, 0xFFFF},
      {"555 white", &kXrgb1555, 255, 255, 255, 0xFFFF},
      {"8888 white", &kXrgb8888, 255, 255, 255, 0xFFFFFFFF},
      {"565 black", &kRgb565, 0, 0, 0, 0},
      {"555 black", &kXrgb1555, 0, 0, 0, 0x8000},
      {"8888 black", &kXrgb8888, 0, 0, 0, 0xFF000000},
      {"565 cut not rounded", &kRgb565, 7, 3, 7, 0},
      // (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | 0x56 >> 3
      {"565 mixed", &kRgb565, 0x12, 0x34, 0x56, (2u << 11) | (13u << 5) | 10u},
      {"only the low 8 bits count", &kRgb565, 0x1FF, -1, 0x100, 0xFFE0},
      {"no alpha from MakeColor", &kArgb8888, 1, 2, 3, 0x010203},
      {"10-bit channels take the component high", &kArgb2101010, 255, 1, 0x80,
       (0xFFu << 22) | (1u << 12) | (0x80u << 2)},
      {"3:3:2 is direct colour", &kRgb332, 255, 0x40, 0x80, 0xE0 | (2u << 2) | 2u},
      {"no display yet", &g_screenColorFormat, 255, 255, 255, 0},
  };
  for (const ColorCase& c : cases) {
    EXPECT_EQ(MakeColorInFormat(c.format, c.r, c.g, c.b), c.expected) << c.name;
  }
}

TEST(ColorFormatMakeColor, PaletteGivesNearestEntryLowestIndexOnTies) {
  // Entries 0-255 of a DirectDraw palette (no masks: red, green, blue, flags), all far away but
  // for three: 40 = (10, 0, 0), 20 = (30, 0, 0) and 200 = (20, 0, 12).
  ColorFormat screen{};
  // The masks stay zero from the initialisation above, which is what makes the entries count as
  // red first.
  screen.ColorBitDepth = 8;
  screen.BytesPerPixel = 1;
  // The filler lies far from the dark colours looked up below: from (20, 0, 0) its squared
  // distance is 180² + 200² + 200² = 112400, so it cannot win by accident.
  for (auto& e : screen.PaletteEntries) {
    e[0] = 200;
    e[1] = 200;
    e[2] = 200;
    e[3] = 0;
  }
  const std::uint8_t near[][4] = {{10, 0, 0, 0}, {30, 0, 0, 0}, {20, 0, 12, 0}};
  // Index 40 is filled before index 20, but the tie must go to 20: the lower index decides, not
  // the order of writing.
  std::memcpy(screen.PaletteEntries[40], near[0], 4);
  std::memcpy(screen.PaletteEntries[20], near[1], 4);
  std::memcpy(screen.PaletteEntries[200], near[2], 4);

  EXPECT_EQ(MakeColorInFormat(&screen, 20, 0, 0), 20u);  // 100 from 20 and 40, 144 from 200
  // Squared distances are 4 to entry 200 and 100 + 100 = 200 to entries 20 and 40, so blue has to
  // take part in the distance.
  EXPECT_EQ(MakeColorInFormat(&screen, 20, 0, 10), 200u);
  EXPECT_EQ(MakeColorInFormat(&screen, 11, 0, 0), 40u);
  EXPECT_EQ(MakeColorInFormat(&screen, 200, 200, 200), 0u);  // every other entry ties
}

// The same four bytes are read through two formats. With the BMP masks the first byte is blue,
// with no masks it is red, so red and blue swap between the two results. The fourth byte is
// nonzero to show that it reaches no component.
TEST(ColorFormatPalette, EntryByteOrderFollowsTheMasks) {
  ColorFormat bmp{};  // BMP colour table: blue, green, red, 0
  ColorFormatPalette8(&bmp);
  ColorFormat display{};  // PALETTEENTRY: red, green, blue, flags
  display.ColorBitDepth = 8;
  display.BytesPerPixel = 1;
  for (ColorFormat* f : {&bmp, &display}) {
    std::memset(f->PaletteEntries, 0, sizeof f->PaletteEntries);
    const std::uint8_t entry[4] = {0x11, 0x22, 0x33, 0x44};
    std::memcpy(f->PaletteEntries[7], entry, 4);
  }
  int r, g, b;
  ASSERT_EQ(SplitColorInFormat(&bmp, 7, &r, &g, &b), 0);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0x33, 0x22, 0x11}));
  ASSERT_EQ(SplitColorInFormat(&display, 7, &r, &g, &b), 0);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0x11, 0x22, 0x33}));
  // The way back uses the same byte order: entry 7 matches exactly while the others are black, so
  // a swapped order would miss the exact match.
  EXPECT_EQ(MakeColorInFormat(&bmp, 0x33, 0x22, 0x11), 7u);
  EXPECT_EQ(MakeColorInFormat(&display, 0x11, 0x22, 0x33), 7u);
}

// A channel value v of n bits becomes v * 255 / (2^n - 1), cut to an integer. The largest value
// therefore gives exactly 255, and 512 in a 10-bit channel gives 130560 / 1023 = 127.
TEST(ColorFormatSplitColor, ScalesChannelsToFullRange) {
  struct Case {
    const ColorFormat* format;
    std::uint32_t color;
    int r, g, b;
  } const cases[] = {
      {&kRgb565, 0x001F, 0, 0, 255},
      {&kRgb565, 0x0400, 0, 129, 0},  // 32 * 255 / 63
      {&kRgb565, 0xFFFF, 255, 255, 255},
      {&kXrgb1555, 0x8421, 8, 8, 8},  // spare bit ignored; 1 * 255 / 31
      {&kArgb2101010, 0xC0000000 | (1023u << 20) | (512u << 10), 255, 127, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 makes an output that was never written show up as a mismatch.
    int r = -1, g = -1, b = -1;
    EXPECT_EQ(SplitColorInFormat(c.format, c.color, &r, &g, &b), 0);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{c.r, c.g, c.b})) << c.color;
  }
}

TEST(ColorFormatSplitColor, ReadsTheScreenAndRefusesIndicesPastThePalette) {
  // The checks before the restore at the end are EXPECT, not ASSERT: a failing ASSERT would leave
  // the function early and hand the changed screen format to later tests.
  const ColorFormat saved = g_screenColorFormat;
  ColorFormatGrey8(&g_screenColorFormat);
  int r = -1, g = -1, b = -1;
  EXPECT_EQ(SplitColor(255, &r, &g, &b), 0);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(SplitColor(93, &r, &g, &b), 0);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{93, 93, 93}));
  // 255 is the last valid index, so 256 is the first one refused. The next value has all bits set
  // and would pass an upper bound check if it were compared as a signed -1.
  EXPECT_EQ(SplitColor(256, &r, &g, &b), -1);
  EXPECT_EQ(SplitColor(0xFFFFFFFF, &r, &g, &b), -1);

  // With a direct colour format the index limit no longer applies: 0x0400 is 1024, well past 255,
  // and is still split.
  g_screenColorFormat = kRgb565;
  EXPECT_EQ(SplitColor(0x0400, &r, &g, &b), 0);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 129, 0}));
  g_screenColorFormat = saved;
}

// Alpha is cut to its channel width like the colours. In A4R4G4B4 alpha 0x80 gives 8 and blue 0x1F
// gives 1, hence 0x8F01. A one-bit alpha keeps just the top bit, so 0x7F gives 0 and 0x80 gives 1.
TEST(ColorFormatPackColor, AddsAlphaOnlyWhereTheFormatHasIt) {
  const ColorCase cases[] = {
      {"A4R4G4B4", &kArgb4444, 255, 0, 0x1F, 0x8F01},
      {"A8R8G8B8", &kArgb8888, 1, 2, 3, 0x04010203},
      {"A1R5G5B5 alpha below half", &kArgb1555, 255, 255, 255, 0x7FFF},
      {"A1R5G5B5 alpha half", &kArgb1555, 0, 0, 0, 0x8000},
      {"565 has none", &kRgb565, 255, 255, 255, 0xFFFF},
      {"spare bits still set", &kXrgb1555, 0, 0, 0, 0x8000},
  };
  // Matched to the cases by position, so a new case needs its alpha at the same place; without it
  // the loop would read past the end of this array.
  const int alphas[] = {0x80, 4, 0x7F, 0x80, 0x80, 0};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ColorCase& c = cases[i];
    EXPECT_EQ(PackColor(c.format, c.r, c.g, c.b, alphas[i]), c.expected) << c.name;
  }
}

// The shift is the position of the lowest set bit and the width is the length of the run that
// starts there: 0x3C gives shift 2 and width 4. Spare bits are those inside the depth that no mask
// covers, here 0xFFFF without 0x3C, which is 0xFFC3.
TEST(ColorFormatFromMasks, ShiftsWidthsAndSpareBits) {
  struct Case {
    int depth;
    std::uint32_t masks[4];
    int shifts[4], bits[4];
    std::uint32_t spare;
  } const cases[] = {
      {32, {0xFF0000, 0xFF00, 0xFF, 0}, {16, 8, 0, 0}, {8, 8, 8, 0}, 0xFF000000},
      {32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {16, 8, 0, 24}, {8, 8, 8, 8}, 0},
      {16, {0x7C00, 0x3E0, 0x1F, 0}, {10, 5, 0, 0}, {5, 5, 5, 0}, 0x8000},
      {16, {0xF800, 0x7E0, 0x1F, 0}, {11, 5, 0, 0}, {5, 6, 5, 0}, 0},
      {24, {0xFF0000, 0xFF00, 0xFF, 0}, {16, 8, 0, 0}, {8, 8, 8, 0}, 0},
      // Grey 16: three channels on one byte; the other byte is spare.
      {16, {0xFF, 0xFF, 0xFF, 0}, {0, 0, 0, 0}, {8, 8, 8, 0}, 0xFF00},
      // Zero masks give nothing; the widths then fall short of the depth.
      {8, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0xFF},
      // A split mask counts its lowest run; a full one is 32 wide.
      {32, {0x0F0F, 0x80000000, 0xFFFFFFFF, 0}, {0, 31, 0, 0}, {4, 1, 32, 0}, 0},
      {16, {0x3C, 0, 0, 0}, {2, 0, 0, 0}, {4, 0, 0, 0}, 0xFFC3},
  };
  for (const Case& c : cases) {
    ColorFormat f;
    // A nonzero fill exposes fields the function forgets to set, and lets the last palette byte
    // show that the entries were left alone.
    std::memset(&f, 0xA5, sizeof f);
    EXPECT_EQ(ColorFormatFromMasks(&f, c.depth, c.masks[0], c.masks[1], c.masks[2], c.masks[3]), 0);
    SCOPED_TRACE(testing::Message() << c.depth << " bits, red mask " << c.masks[0]);
    EXPECT_EQ(f.ColorBitDepth, c.depth);
    EXPECT_EQ(f.BytesPerPixel, c.depth / 8);
    EXPECT_EQ(
        (std::array<std::uint32_t, 4>{f.RedBitMask, f.GreenBitMask, f.BlueBitMask, f.AlphaBitMask}),
        (std::array<std::uint32_t, 4>{c.masks[0], c.masks[1], c.masks[2], c.masks[3]}));
    EXPECT_EQ((std::array<int, 4>{f.RedShift, f.GreenShift, f.BlueShift, f.AlphaShift}),
              (std::array<int, 4>{c.shifts[0], c.shifts[1], c.shifts[2], c.shifts[3]}));
    EXPECT_EQ((std::array<int, 4>{f.RedBits, f.GreenBits, f.BlueBits, f.AlphaBits}),
              (std::array<int, 4>{c.bits[0], c.bits[1], c.bits[2], c.bits[3]}));
    EXPECT_EQ(f.SpareBitMask, c.spare);
    EXPECT_EQ(f.PaletteEntries[255][3], 0xA5) << "palette touched";
  }
}

// Fields outside the depth and the masks may differ without making two formats unequal, so the
// copy gets a changed spare mask, shift and palette entry.
TEST(ColorFormatSame, ComparesDepthAndTheFourMasksOnly) {
  ColorFormat other = kArgb8888;
  other.SpareBitMask = 0x12345678;
  other.RedShift = 3;
  other.PaletteEntries[9][1] = 99;
  EXPECT_TRUE(SameColorFormat(&kArgb8888, &other));

  // Each row departs from A8R8G8B8 in one value, in the order depth, red, green, blue, alpha, so
  // leaving out any one comparison fails a row.
  const ColorFormat different[] = {
      Masks(24, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
      Masks(32, 0xFF, 0xFF00, 0xFF, 0xFF000000),
      Masks(32, 0xFF0000, 0xFF, 0xFF, 0xFF000000),
      Masks(32, 0xFF0000, 0xFF00, 0xFF00, 0xFF000000),
      Masks(32, 0xFF0000, 0xFF00, 0xFF, 0),
  };
  for (const ColorFormat& f : different) EXPECT_FALSE(SameColorFormat(&kArgb8888, &f));
}

// The 8-bit formats carry 24-bit masks because these describe the four-byte palette entries, not
// the one-byte pixel; that is also why their spare mask is the entry's top byte.
TEST(ColorFormatStandard, LayoutsByName) {
  using Filler = void (*)(ColorFormat*);
  struct Case {
    const char* name;
    Filler fill;
    int depth;
    std::uint32_t spare;
    bool grey;
  } const cases[] = {
      {"Palette8", ColorFormatPalette8, 8, 0xFF000000, false},
      {"Grey8", ColorFormatGrey8, 8, 0xFF000000, true},
      {"RGB24", ColorFormatRGB24, 24, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorFormat f;
    std::memset(&f, 0x5A, sizeof f);
    c.fill(&f);
    EXPECT_EQ(f.ColorBitDepth, c.depth);
    EXPECT_EQ(f.BytesPerPixel, c.depth / 8);
    EXPECT_EQ(
        (std::array<std::uint32_t, 4>{f.RedBitMask, f.GreenBitMask, f.BlueBitMask, f.AlphaBitMask}),
        (std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0}));
    EXPECT_EQ((std::array<int, 4>{f.RedShift, f.GreenShift, f.BlueShift, f.AlphaShift}),
              (std::array<int, 4>{16, 8, 0, 0}));
    EXPECT_EQ((std::array<int, 4>{f.RedBits, f.GreenBits, f.BlueBits, f.AlphaBits}),
              (std::array<int, 4>{8, 8, 8, 0}));
    EXPECT_EQ(f.SpareBitMask, c.spare);
    for (int i = 0; i < 256; ++i) {
      // Grey8 writes entry i as (i, i, i, 0). The other two leave the palette as it was, so the
      // 0x5A fill must survive in all four bytes.
      const std::uint8_t v = c.grey ? static_cast<std::uint8_t>(i) : 0x5A;
      const std::array<std::uint8_t, 4> expected{v, v, v, c.grey ? std::uint8_t{0} : v};
      ASSERT_EQ((std::array<std::uint8_t, 4>{f.PaletteEntries[i][0], f.PaletteEntries[i][1],
                                             f.PaletteEntries[i][2], f.PaletteEntries[i][3]}),
                expected)
          << "entry " << i;
    }
  }
  ColorFormat palette{};
  ColorFormatPalette8(&palette);
  // Having masks does not by itself mean direct colour: Palette8 has them too, and must still be
  // told apart from 3:3:2.
  EXPECT_TRUE(IsPaletteFormat(&palette));
  EXPECT_FALSE(IsPaletteFormat(&kRgb332));
}

}  // namespace
