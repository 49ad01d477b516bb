/*
 * Checks how a DirectDraw pixel format becomes a ColorFormat, and how a palettised format makes
 * and splits colours. One test runs a table of formats through the conversion and compares the
 * resulting fields; the other fills a 256-entry palette and looks colours up in both directions.
 */
#include "draw2d/color_format_ddraw.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

DDPIXELFORMAT PixelFormat(DWORD flags, DWORD bitCount, DWORD r, DWORD g, DWORD b, DWORD a) {
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  pf.dwFlags = flags;
  pf.dwRGBBitCount = bitCount;
  pf.dwRBitMask = r;
  pf.dwGBitMask = g;
  pf.dwBBitMask = b;
  pf.dwRGBAlphaBitMask = a;
  return pf;
}

TEST(ColorFormatDDraw, ReadsDepthMasksShiftsAndWidths) {
  struct Case {
    const char* name;
    DDPIXELFORMAT pf;
    int depth;
    // Both are in the order red, green, blue, alpha. A shift is the position of the mask's lowest
    // set bit and a width is its number of set bits: 0x7E0 covers bits 5 to 10, which gives shift
    // 5 and width 6. An empty mask gives 0 for both.
    std::array<int, 4> shifts, bits;
    // The bits within the depth that no mask covers: the 5:5:5 masks cover 0x7FFF of 16 bits and
    // leave 0x8000.
    std::uint32_t spare;
  } const cases[] = {
      {"5:6:5",
       PixelFormat(DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0),
       16,
       {11, 5, 0, 0},
       {5, 6, 5, 0},
       0},
      {"X1:5:5:5",
       PixelFormat(DDPF_RGB, 16, 0x7C00, 0x3E0, 0x1F, 0),
       16,
       {10, 5, 0, 0},
       {5, 5, 5, 0},
       0x8000},
      {"A4:4:4:4",
       PixelFormat(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF00, 0xF0, 0xF, 0xF000),
       16,
       {8, 4, 0, 12},
       {4, 4, 4, 4},
       0},
      {"X8:8:8:8",
       PixelFormat(DDPF_RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0),
       32,
       {16, 8, 0, 0},
       {8, 8, 8, 0},
       0xFF000000},
      {"24 bits",
       PixelFormat(DDPF_RGB, 24, 0xFF0000, 0xFF00, 0xFF, 0),
       24,
       {16, 8, 0, 0},
       {8, 8, 8, 0},
       0},
      // Only the count's low 8 bits are the depth.
      {"count 0x110",
       PixelFormat(DDPF_RGB, 0x110, 0xF800, 0x7E0, 0x1F, 0),
       16,
       {11, 5, 0, 0},
       {5, 6, 5, 0},
       0},
      {"palettised",
       PixelFormat(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0),
       8,
       {0, 0, 0, 0},
       {0, 0, 0, 0},
       0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorFormat f;
    // The nonzero filling makes a field that the conversion leaves unwritten fail the comparisons,
    // where a zeroed one could pass as 0.
    std::memset(&f, 0x5A, sizeof f);
    EXPECT_EQ(ColorFormatFromPixelFormat(&c.pf, &f), 0);
    EXPECT_EQ(f.ColorBitDepth, c.depth);
    EXPECT_EQ(f.BytesPerPixel, c.depth / 8);
    EXPECT_EQ(
        (std::array<std::uint32_t, 4>{f.RedBitMask, f.GreenBitMask, f.BlueBitMask, f.AlphaBitMask}),
        (std::array<std::uint32_t, 4>{c.pf.dwRBitMask, c.pf.dwGBitMask, c.pf.dwBBitMask,
                                      c.pf.dwRGBAlphaBitMask}));
    EXPECT_EQ((std::array<int, 4>{f.RedShift, f.GreenShift, f.BlueShift, f.AlphaShift}), c.shifts);
    EXPECT_EQ((std::array<int, 4>{f.RedBits, f.GreenBits, f.BlueBits, f.AlphaBits}), c.bits);
    EXPECT_EQ(f.SpareBitMask, c.spare);
  }
}

TEST(ColorFormatDDraw, PalettisedScreenMakesColoursFromItsEntries) {
  const DDPIXELFORMAT pf = PixelFormat(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0);
  ColorFormat screen{};
  ColorFormatFromPixelFormat(&pf, &screen);
  PALETTEENTRY entries[256];
  // No two entries are alike, so (100, 0, 155) matches index 100 alone, and index 30 splits into
  // (30, 0, 225).
  for (int i = 0; i < 256; ++i) entries[i] = {BYTE(i), 0, BYTE(255 - i), 0};
  std::memcpy(screen.PaletteEntries, entries, sizeof entries);
  EXPECT_EQ(MakeColorInFormat(&screen, 100, 0, 155), 100u);
  int r, g, b;
  EXPECT_EQ(SplitColorInFormat(&screen, 30, &r, &g, &b), 0);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{30, 0, 225}));
}

}  // namespace
