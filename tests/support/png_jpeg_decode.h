// Reading a PNG or JPEG decoder's result back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "decoder_test.h"
#include "image/graph_image.h"
#include "memory.h"
#include "png_jpeg_encode.h"
#include "stream.h"

// The fields of a layout a decoder chose; the palette is compared apart where it matters.
struct LayoutFields {
  int depth;
  int bytesPerPixel;
  std::uint32_t red, green, blue, alpha, spare;
};

inline void ExpectLayout(const ColorFormat& format, const LayoutFields& expected) {
  EXPECT_EQ(format.ColorBitDepth, expected.depth);
  EXPECT_EQ(format.BytesPerPixel, expected.bytesPerPixel);
  EXPECT_EQ(format.RedBitMask, expected.red);
  EXPECT_EQ(format.GreenBitMask, expected.green);
  EXPECT_EQ(format.BlueBitMask, expected.blue);
  EXPECT_EQ(format.AlphaBitMask, expected.alpha);
  EXPECT_EQ(format.SpareBitMask, expected.spare);
}

inline constexpr LayoutFields kGrey8Fields{8, 1, 0xFF0000, 0xFF00, 0xFF, 0, 0xFF000000};
inline constexpr LayoutFields kRgb24Fields{24, 3, 0xFF0000, 0xFF00, 0xFF, 0, 0};
inline constexpr LayoutFields kArgb32Fields{32, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0};
inline constexpr LayoutFields kGrey16Fields{16, 2, 0xFF, 0xFF, 0xFF, 0, 0xFF00};

// Entry i of a grey palette is (i, i, i) with a zero fourth byte.
inline void ExpectGreyPalette(const ColorFormat& format) {
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t entry[4] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    ASSERT_EQ(std::memcmp(format.PaletteEntries[i], entry, 4), 0) << "entry " << i;
  }
}

// Row y's first count bytes.
inline Bytes ImageRow(const GraphImage& image, int y, int count) {
  const auto* row = static_cast<const std::uint8_t*>(image.pixels) + y * image.pitch;
  return Bytes(row, row + count);
}
