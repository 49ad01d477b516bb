/*
 * Checks that DecodeBmp turns the less common BMP forms into 24-bit pictures, and that a picture
 * can be made into a DIB section. The builder functions pair the raw bytes of a small BMP with the
 * colours it must decode to, and one test runs all of these cases through the same comparison.
 * That comparison looks only at the bits the source format really holds. The other test starts
 * from a decoded TGA, passes it through GraphImageToBmp and reads the rows back out of the bitmap.
 */
#include "image/bmp_gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image_bytes.h"

namespace {

using BmpGdiTest = DecoderTest;

// Bytes in a padded row: 9 gives 12 / 4 * 4 = 12, and 12 stays 12. Meant for counts that are not
// negative.
int RoundUp4(int n) { return (n + 3) / 4 * 4; }

// Colour table entries of the run-length and 1-bit cases, 0xRRGGBB.
const std::vector<std::uint32_t> kTable = {0x102030, 0xF0E0D0, 0x00FF00, 0x800080,
                                           0x0000FF, 0xFF8000, 0x123456, 0x7F7F7F};

// The expected list holds width times height colours, whichever way up the file stores its rows.
// The bit counts are there because a 5-bit channel can be widened to 8 bits in more than one way,
// so only its top bits can be relied on.
struct GdiCase {
  const char* name;
  BmpFields fields;
  std::vector<std::uint32_t> expected;  // 0xRRGGBB, top row first
  int bits[3];                          // significant top bits of red, green and blue
};

// Sets just what every case has to choose; table, masks, sizes and pixels are left for the
// builders. A negative height means that the top row is stored first.
BmpFields Fields(std::uint32_t headerSize, std::int32_t width, std::int32_t height,
                 std::uint16_t bitCount, std::uint32_t compression) {
  BmpFields s;
  s.headerSize = headerSize;
  s.width = width;
  s.height = height;
  s.bitCount = bitCount;
  s.compression = compression;
  return s;
}

// 1 bit, 10x3 bottom-up: pixel (x, y) is entry 1 when (x + y) % 3 == 0.
GdiCase OneBit(std::uint32_t headerSize) {
  GdiCase c{"1 bit", Fields(headerSize, 10, 3, 1, 0), {}, {8, 8, 8}};
  c.fields.table = {kTable[0], kTable[1]};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) c.expected.push_back(kTable[(x + y) % 3 == 0 ? 1 : 0]);
  // Ten pixels need two bytes, padded to a row of four. Stored row 0 is the bottom one, hence y =
  // 2 - r. The leftmost pixel is the highest bit: in the top row pixels 0, 3, 6 and 9 are set,
  // which gives the bytes 0x92 and 0x40. The six bits past the width stay 0.
  c.fields.pixels = MakeRows(3, 2, 4, [](int r, int i) {
    const int y = 2 - r;
    std::uint32_t byte = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (8 * i + bit < 10 && (8 * i + bit + y) % 3 == 0) byte |= 0x80u >> bit;
    return byte;
  });
  return c;
}

// 16 bits, 3x2 bottom-up: red x * 9 + 4, green y * 13 + 2, blue x + y (in channel units).
GdiCase SixteenBit(const char* name, std::uint32_t headerSize, bool fiveSixFive) {
  GdiCase c{
      name, Fields(headerSize, 3, 2, 16, fiveSixFive ? 3 : 0), {}, {5, fiveSixFive ? 6 : 5, 5}};
  // Compression 3 means that the channel masks are given in the file; with 0 the 16-bit layout is
  // 5:5:5 and needs none.
  if (fiveSixFive) c.fields.masks = {0xF800, 0x7E0, 0x1F};
  const int greenShift = fiveSixFive ? 5 : 5, redShift = fiveSixFive ? 11 : 10;
  // The largest values are 22 for red, 15 for green and 3 for blue, so each fits in five bits and
  // none spills into its neighbour.
  auto value = [=](int x, int y) {
    return static_cast<std::uint32_t>((x * 9 + 4) << redShift | (y * 13 + 2) << greenShift |
                                      (x + y));
  };
  const int greenBits = fiveSixFive ? 6 : 5;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Moves each channel to the top of its byte and leaves the low bits 0. A green of 15 becomes
      // 120 when it has five bits, but 60 when it has six.
      const std::uint32_t r = static_cast<std::uint32_t>(x * 9 + 4) << 3;
      const std::uint32_t g = static_cast<std::uint32_t>(y * 13 + 2) << (8 - greenBits);
      const std::uint32_t b = static_cast<std::uint32_t>(x + y) << 3;
      c.expected.push_back(r << 16 | g << 8 | b);
    }
  }
  // Six bytes of pixels padded to eight, low byte first, bottom row first. In 5:6:5 the top left
  // pixel is 4 << 11 | 2 << 5 = 0x2040, stored as 40 20.
  c.fields.pixels =
      MakeRows(2, 6, 8, [=](int r, int i) { return value(i / 2, 1 - r) >> (8 * (i % 2)); });
  return c;
}

// 32 bits, 3x2 top-down, blue, green, red, unused.
GdiCase ThirtyTwoBit(std::uint32_t headerSize, std::uint32_t compression) {
  GdiCase c{compression ? "32 bits, bit fields" : "32 bits",
            Fields(headerSize, 3, -2, 32, compression),
            {},
            {8, 8, 8}};
  if (compression) c.fields.masks = {0xFF0000, 0xFF00, 0xFF};
  auto rgb = [](int x, int y) {
    // The factors are 1, 2, 3 in the first row and 5, 6, 7 in the second, so the six colours
    // differ. From factor 5 on the product exceeds 24 bits, hence the mask.
    return static_cast<std::uint32_t>(0x3A5F0B * (x + 4 * y + 1)) & 0xFFFFFF;
  };
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) c.expected.push_back(rgb(x, y));
  // The rows are stored top first, so y is not turned round. The unused byte is set to 0xA5 and
  // not 0, so that it would be seen if it leaked into a colour: the first pixel is 0B 5F 3A A5.
  c.fields.pixels = MakeRows(
      2, 12, 12, [=](int y, int i) { return i % 4 == 3 ? 0xA5 : rgb(i / 4, y) >> (8 * (i % 4)); });
  return c;
}

// Run-length 8 bits, 4x2 bottom-up: a run of four, then an absolute run of three and a run of one.
GdiCase Rle8(std::uint32_t sizeImage) {
  GdiCase c{sizeImage ? "RLE8 with its size" : "RLE8", Fields(40, 4, 2, 8, 1), {}, {8, 8, 8}};
  c.fields.table = kTable;
  c.fields.clrUsed = 8;
  // Read in order: 4 1 is four pixels of entry 1, 0 0 ends the row, 0 3 announces the three
  // literal entries 5 6 7 with a 0 padding them to an even count, 1 2 is one pixel of entry 2, and
  // 0 1 ends the bitmap.
  c.fields.pixels = {4, 1, 0, 0, 0, 3, 5, 6, 7, 0, 1, 2, 0, 1};
  c.fields.sizeImage = sizeImage;
  // The codes take 14 bytes, the size this case states. The extra bytes lie beyond it and must not
  // change the picture.
  if (sizeImage) c.fields.pixels.insert(c.fields.pixels.end(), {9, 9, 9, 9});
  for (int i : {5, 6, 7, 2, 1, 1, 1, 1}) c.expected.push_back(kTable[i]);
  return c;
}

// Run-length 4 bits, 5x2 bottom-up: a run alternating 1 and 2, then an absolute run of five.
GdiCase Rle4() {
  GdiCase c{"RLE4", Fields(40, 5, 2, 4, 2), {}, {8, 8, 8}};
  c.fields.table = kTable;
  c.fields.clrUsed = 8;
  // The run of five takes the two halves of 0x12 in turn, giving 1 2 1 2 1. The literal run of
  // five fills two and a half bytes, so the low half of 0x70 is unused and another 0 pads the
  // three bytes to four.
  c.fields.pixels = {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 1};
  for (int i : {3, 4, 5, 6, 7, 1, 2, 1, 2, 1}) c.expected.push_back(kTable[i]);
  return c;
}

TEST_F(BmpGdiTest, GdiConvertsTheOtherFormsTo24Bits) {
  const GdiCase cases[] = {
      OneBit(40),
      OneBit(124),
      SixteenBit("16 bits 5:5:5", 40, false),
      SixteenBit("16 bits 5:6:5 bit fields", 40, true),
      SixteenBit("16 bits 5:6:5 bit fields, V4 header", 108, true),
      SixteenBit("16 bits 5:6:5 bit fields, V5 header", 124, true),
      ThirtyTwoBit(40, 0),
      ThirtyTwoBit(124, 3),
      Rle8(0),
      Rle8(14),
      Rle4(),
  };
  for (const GdiCase& c : cases) {
    // The header size is part of the trace because some cases share a name.
    SCOPED_TRACE(testing::Message() << c.name << ", header " << c.fields.headerSize);
    const GraphImage* image = Decode(DecodeBmp, MakeBmp(c.fields));
    ASSERT_NE(image, nullptr);
    const int width = c.fields.width;
    const int height = c.fields.height < 0 ? -c.fields.height : c.fields.height;
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
    EXPECT_EQ(image->pitch, RoundUp4(width * 3));
    EXPECT_EQ(image->format.ColorBitDepth, 24);
    EXPECT_EQ(image->format.RedBitMask, 0xFF0000u);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t got = PixelAt(*image, x, y);
        const std::uint32_t want = c.expected[static_cast<std::size_t>(y * width + x)];
        for (int ch = 0; ch < 3; ++ch) {
          // Red sits at bit 16, green at 8 and blue at 0. A 5-bit channel drops its low three bits
          // on both sides: a red of 22 is expected as 176, and a decoder that fills the low bits
          // and gives 181 still matches, as both become 22.
          const int shift = 16 - 8 * ch;
          const int drop = 8 - c.bits[ch];
          ASSERT_EQ((got >> shift & 0xFF) >> drop, (want >> shift & 0xFF) >> drop)
              << "pixel " << x << "," << y << " channel " << ch << " got " << std::hex << got;
        }
      }
    }
  }
}

TEST_F(BmpGdiTest, CreateDibFromBmpHoldsTheRows) {
  // A 3x2 24-bit TGA has 9-byte rows: GraphImageToBmp copies them to 12-byte rows.
  TgaFields tga;
  tga.width = 3;
  tga.height = 2;
  // Gives 18 different bytes from 5 to 226, so a shifted row or swapped channels cannot go
  // unnoticed.
  for (int i = 0; i < 18; ++i) Put8(tga.data, i * 13 + 5);
  const GraphImage* image = Decode(DecodeTga, MakeTga(tga));
  ASSERT_NE(image, nullptr);
  BmpInfoHeader header;
  void* pixels = nullptr;
  ASSERT_EQ(GraphImageToBmp(image, &header, &pixels, 0), 1);
  const HBITMAP bitmap = CreateDibFromBmp(&header, pixels);
  // Freed before the bitmap is examined, so the section has to hold its own copy of the rows.
  FreeTracked(pixels);
  ASSERT_NE(bitmap, nullptr);
  DIBSECTION section{};
  // GetObject fills the whole DIBSECTION only for a bitmap made as a DIB section; for other
  // bitmaps it returns the smaller size of a BITMAP.
  ASSERT_EQ(GetObjectA(bitmap, sizeof section, &section), static_cast<int>(sizeof section));
  EXPECT_EQ(section.dsBm.bmWidth, 3);
  EXPECT_EQ(section.dsBm.bmHeight, 2);
  EXPECT_EQ(section.dsBm.bmBitsPixel, 24);
  ASSERT_NE(section.dsBm.bmBits, nullptr);
  // GDI may queue its drawing, so the queue is flushed before the bits are read directly.
  GdiFlush();
  // The section is top-down like the header.
  const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
  // Steps by the section's own row length but compares just the 9 bytes that carry pixels, leaving
  // out the padding.
  for (int y = 0; y < 2; ++y)
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(bits[y * section.dsBm.bmWidthBytes + i],
                tga.data[static_cast<std::size_t>(y * 9 + i)])
          << "row " << y << " byte " << i;
  DeleteObject(bitmap);

  // Everything but the width stays valid, so the null result can only come from the empty size.
  BmpInfoHeader empty = header;
  empty.width = 0;
  std::uint8_t none[4] = {};
  EXPECT_EQ(CreateDibFromBmp(&empty, none), nullptr);
}

}  // namespace
