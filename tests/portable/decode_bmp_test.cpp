/*
 * Builds BMP files from sets of header fields and generated rows, decodes them and compares size,
 * pitch, palette and every pixel. The same position formulas fill the file and give the expected
 * pixels, with a row mapping between them because a positive height stores the bottom row first.
 * Indexed pictures come out with one byte per pixel and a 256-entry palette, 24-bit ones with
 * their colours unchanged. The remaining tests pass in files with broken, oversized or unsupported
 * headers and expect a refusal.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "image_bytes.h"

namespace {

using DecodeBmpTest = DecoderTest;

// Colour table entry i as 0xRRGGBB.
std::uint32_t TableEntry(int i) {
  // Gives each component its own slope, so swapped bytes show. The tables whose colours are
  // compared have at most 16 entries, and up to there each component stays within its byte: entry
  // 15 is (245, 115, 106), or 0xF5736A.
  return static_cast<std::uint32_t>((i * 16 + 5) << 16 | (250 - i * 9) << 8 | (i * 7 + 1));
}

std::vector<std::uint32_t> Table(int entries) {
  std::vector<std::uint32_t> table;
  for (int i = 0; i < entries; ++i) table.push_back(TableEntry(i));
  return table;
}

// The file row that holds picture row y.
int ImageRow(int fileRow, std::int32_t height) {
  // A positive height means bottom-up rows: with height 3, file row 0 is picture row 2. With
  // height -3 it is picture row 0. The mapping is its own inverse, so it serves in either
  // direction.
  const int rows = height < 0 ? -height : height;
  return height > 0 ? rows - 1 - fileRow : fileRow;
}

// BMP rows are padded to a multiple of 4 bytes: 5 becomes 8, and 8 stays 8.
int RoundUp4(int n) { return (n + 3) / 4 * 4; }

// Entries below `entries` hold the table (blue, green, red, 0), the rest are 0.
void ExpectPalette(const GraphImage& image, int entries) {
  // The masks describe the palette entries here, so blue is the lowest byte: entry 1 is (21, 241,
  // 8) and must be stored as 8, 241, 21, 0. A failing ASSERT leaves only this helper, and the
  // caller goes on to its pixel checks.
  EXPECT_EQ(image.format.ColorBitDepth, 8);
  EXPECT_EQ(image.format.BytesPerPixel, 1);
  EXPECT_EQ(image.format.RedBitMask, 0xFF0000u);
  EXPECT_EQ(image.format.SpareBitMask, 0xFF000000u);
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t rgb = i < entries ? TableEntry(i) : 0;
    const std::uint8_t expected[4] = {static_cast<std::uint8_t>(rgb),
                                      static_cast<std::uint8_t>(rgb >> 8),
                                      static_cast<std::uint8_t>(rgb >> 16), 0};
    ASSERT_EQ(std::memcmp(image.format.PaletteEntries[i], expected, 4), 0) << "entry " << i;
  }
}

struct SizeCase {
  std::int32_t width;
  std::int32_t height;  // negative: top-down rows
};

// Mixes odd and even widths, rows with and without padding, and both row directions. Width 8 needs
// no padding at 4, 8 or 24 bits, while the other widths do at each of these depths.
const SizeCase kSizes[] = {{1, 1}, {5, 3}, {5, -3}, {8, 2}, {9, -4}, {3, 2}};

// Neighbours in a row differ by 3 modulo 16, so swapped nibbles are noticed: pixels 0 and 1 of the
// top row are 1 and 4, stored as 0x14.
int Index4(int x, int y) { return (x * 3 + y * 5 + 1) & 0xF; }

TEST_F(DecodeBmpTest, FourBitsBecomeOneIndexPerByte) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const int rows = c.height < 0 ? -c.height : c.height;
    // Two pixels share a byte, with an odd last one taking a byte of its own: width 5 needs 3
    // bytes, padded to 4. The decoded row has a byte per pixel instead, so its pitch is 8.
    const int fileRow = RoundUp4((c.width + 1) / 2);
    BmpFields fields;
    fields.width = c.width;
    fields.height = c.height;
    fields.bitCount = 4;
    fields.table = Table(16);
    // The unused low nibble of an odd row end is 0xF, not a pixel.
    fields.pixels = MakeRows(rows, (c.width + 1) / 2, fileRow, [&](int r, int i) {
      const int y = ImageRow(r, c.height);
      // The high nibble is the left pixel. For width 5 the third byte has i = 2, and 2 * 2 + 1 = 5
      // is outside the row, so its low nibble is filler.
      const int right = 2 * i + 1 < c.width ? Index4(2 * i + 1, y) : 0xF;
      return static_cast<std::uint32_t>(Index4(2 * i, y) << 4 | right);
    });
    const GraphImage* image = Decode(DecodeBmp, MakeBmp(fields));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, rows);
    EXPECT_EQ(image->pitch, RoundUp4(c.width));
    ExpectPalette(*image, 16);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(PixelAt(*image, x, y), std::uint32_t(Index4(x, y))) << x << "," << y;
  }
}

// The table ends where the pixels begin: entries past clrUsed stay 0, and so does an index that
// points past the table.
TEST_F(DecodeBmpTest, EightBitsKeepTheTableAndTurnBottomUpRows) {
  // The colour table follows the header, so its position moves with the header size; a fixed
  // offset could suit only one of the three.
  const std::uint32_t kHeaderSizes[] = {40, 108, 124};
  for (std::uint32_t headerSize : kHeaderSizes) {
    for (const SizeCase& c : kSizes) {
      SCOPED_TRACE(testing::Message()
                   << "header " << headerSize << " " << c.width << "x" << c.height);
      const int rows = c.height < 0 ? -c.height : c.height;
      // Pixel (0, 0) gets index 200, past the 4-entry table, and the other pixels use 0 to 3. The
      // decoder has to keep the 200 as it is, neither refusing nor clamping it; its palette entry
      // is simply zero.
      auto index = [](int x, int y) { return x == 0 && y == 0 ? 200 : (x + 2 * y) % 4; };
      BmpFields fields;
      fields.headerSize = headerSize;
      fields.width = c.width;
      fields.height = c.height;
      fields.bitCount = 8;
      fields.clrUsed = 4;
      fields.table = Table(4);
      fields.pixels = MakeRows(rows, c.width, RoundUp4(c.width), [&](int r, int x) {
        return static_cast<std::uint32_t>(index(x, ImageRow(r, c.height)));
      });
      const GraphImage* image = Decode(DecodeBmp, MakeBmp(fields));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->width, c.width);
      EXPECT_EQ(image->height, rows);
      EXPECT_EQ(image->pitch, RoundUp4(c.width));
      ExpectPalette(*image, 4);
      for (int y = 0; y < rows; ++y)
        for (int x = 0; x < c.width; ++x)
          ASSERT_EQ(PixelAt(*image, x, y), std::uint32_t(index(x, y))) << x << "," << y;
    }
  }
}

// Red is masked because 40 * 7 + 3 = 283 would run into the byte above; green and blue stay below
// 256 for the sizes used.
std::uint32_t Rgb(int x, int y) {
  return static_cast<std::uint32_t>(((x * 40 + 3) & 0xFF) << 16 | (y * 50 + 7) << 8 | (x * y + 11));
}

TEST_F(DecodeBmpTest, TwentyFourBitRowsKeepTheirPadding) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const int rows = c.height < 0 ? -c.height : c.height;
    BmpFields fields;
    fields.width = c.width;
    fields.height = c.height;
    fields.bitCount = 24;
    fields.pixels = MakeRows(rows, c.width * 3, RoundUp4(c.width * 3), [&](int r, int i) {
      // Byte i belongs to pixel i / 3, and the shift puts blue first, then green, then red. The
      // shifted value may still hold higher components, so only its low byte is meant for the
      // file.
      return Rgb(i / 3, ImageRow(r, c.height)) >> (8 * (i % 3));
    });
    const GraphImage* image = Decode(DecodeBmp, MakeBmp(fields));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format.ColorBitDepth, 24);
    EXPECT_EQ(image->format.RedBitMask, 0xFF0000u);
    EXPECT_EQ(image->format.BlueBitMask, 0xFFu);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, rows);
    // The image keeps the padded row length: 5 pixels take 15 bytes and the pitch is 16.
    EXPECT_EQ(image->pitch, RoundUp4(c.width * 3));
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(PixelAt(*image, x, y), Rgb(x, y)) << x << "," << y;
  }
}

// Makes a plain picture as the base for the refusal cases. Depths up to 8 get a full table of
// 2^bitCount entries. Row bits are rounded up to bytes and then to 4: 5 pixels of 4 bits are 20
// bits, so 3 bytes, so 4, and three rows take 12 bytes.
BmpFields Small(std::uint16_t bitCount, std::int32_t width, std::int32_t height) {
  BmpFields fields;
  fields.width = width;
  fields.height = height;
  fields.bitCount = bitCount;
  if (bitCount <= 8) fields.table = Table(1 << bitCount);
  const int rows = height < 0 ? -height : height;
  fields.pixels.assign(static_cast<std::size_t>(RoundUp4((width * bitCount + 7) / 8) * rows), 0x11);
  return fields;
}

// Works on a copy, so the caller's file can be used again. In the pictures cut below the last row
// ends in padding, so the missing byte is no pixel, yet the file must still be refused.
Bytes Truncated(Bytes bytes) {
  bytes.pop_back();
  return bytes;
}

Bytes WithByte(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// Changes only the size in the header and keeps the old pixel data, so the file can claim far more
// than it holds.
Bytes WithSize(BmpFields fields, std::int32_t width, std::int32_t height) {
  fields.width = width;
  fields.height = height;
  return MakeBmp(fields);
}

TEST_F(DecodeBmpTest, RefusesBrokenAndOversizedFiles) {
  const Bytes good = MakeBmp(Small(8, 3, 2));
  BmpFields oldHeader = Small(8, 3, 2);
  oldHeader.headerSize = 12;
  BmpFields twoBits = Small(8, 3, 2);
  // Set after the picture is built, so table and pixels still fit 8 bits and just the header's
  // depth is unsupported. The header size and compression cases work the same way.
  twoBits.bitCount = 2;
  BmpFields jpeg = Small(24, 3, 2);
  jpeg.compression = 4;
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Byte 13 is the top byte of the little-endian pixel offset, so 0x7F puts it far past the end.
  // The size cases sit where 32-bit arithmetic breaks: INT32_MIN has no positive counterpart,
  // 65536 * 65536 is 2^32, and 32768 * 65536 is 2^31. At 4 bits, 65536 x 32768 takes 2^30 bytes in
  // the file but 2^31 once expanded.
  const Case cases[] = {
      {"no BM", WithByte(good, 1, 'A')},
      {"file header only", Bytes(good.begin(), good.begin() + 14)},
      {"header size 12", MakeBmp(oldHeader)},
      {"2 bits per pixel", MakeBmp(twoBits)},
      {"JPEG compression", MakeBmp(jpeg)},
      {"pixel offset past the end", WithByte(good, 13, 0x7F)},
      {"4 bits truncated", Truncated(MakeBmp(Small(4, 5, 3)))},
      {"8 bits truncated", Truncated(good)},
      {"8 bits top-down truncated", Truncated(MakeBmp(Small(8, 3, -2)))},
      {"24 bits truncated", Truncated(MakeBmp(Small(24, 3, 2)))},
      {"width 0", WithSize(Small(8, 3, 2), 0, 2)},
      {"negative width", WithSize(Small(8, 3, 2), -3, 2)},
      {"height 0", WithSize(Small(8, 3, 2), 3, 0)},
      {"height INT32_MIN", WithSize(Small(24, 3, 2), 3, INT32_MIN)},
      {"row overflows", WithSize(Small(24, 3, 2), INT32_MAX, 1)},
      {"picture of 4 GB", WithSize(Small(8, 3, 2), 65536, 65536)},
      {"picture of 2 GB", WithSize(Small(8, 3, 2), 32768, -65536)},
      {"4 bits expanded past 2 GB", WithSize(Small(4, 5, 3), 65536, 32768)},
      {"32 bits row overflows", WithSize(Small(32, 3, 2), 0x40000000, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(DecodeBmp, c.bytes);
  }
}

#ifndef _WIN32
// Without GDI the forms it converts are refused.
TEST_F(DecodeBmpTest, HostRefusesWhatGdiWouldConvert) {
  BmpFields rle = Small(8, 2, 2);
  rle.compression = 1;
  rle.pixels = {2, 1, 2, 2, 0, 0, 0, 1};
  // These depths and the compressed form are refused only where GDI is absent, so the test is not
  // built on Windows. The 32-bit overflow case in the table above runs on both and must be refused
  // on both.
  const Bytes cases[] = {MakeBmp(Small(1, 9, 2)), MakeBmp(Small(16, 3, 2)),
                         MakeBmp(Small(32, 3, 2)), MakeBmp(rle)};
  for (const Bytes& bytes : cases) ExpectRefused(DecodeBmp, bytes);
}
#endif

}  // namespace
