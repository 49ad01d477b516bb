/*
 * Builds BGRA and DDS files in memory, decodes them and compares the resulting pixels, masks and
 * pitch with values worked out on the test side. One formula supplies the bytes of the
 * uncompressed pictures, so the file builders and the expected pixels draw on the same source
 * without storing a picture. Compressed pictures are put together block by block, with alphas and
 * colours small enough to check by hand. The refusal tests take a file and spoil its header or
 * length, so that a decoder is tried on bad sizes, unsupported formats and missing data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image_bytes.h"

namespace {

using DecodeBgraTest = DecoderTest;
using DecodeDdsTest = DecoderTest;

constexpr std::uint32_t kLayout8 = 0x08080808;
constexpr std::uint32_t kLayout16 = 0x10101010;

// Channel c (blue, green, red, alpha) of pixel (x, y).
std::uint8_t Channel(int x, int y, int c) {
  // In the 3 x 2 pictures the largest value is 2 * 50 + 90 + 3 * 17 + 3 = 244, so the cast cuts
  // nothing off and a swapped channel or pixel shows as a different value. A larger picture would
  // wrap past 255.
  return static_cast<std::uint8_t>(x * 50 + y * 90 + c * 17 + 3);
}

// The size check multiplies in 64 bits: 0x40000000 x 4 would wrap to 0 in 32 bits, pass as small
// and start an enormous loop. Channels are written blue first; a 16-bit channel is stored low byte
// first, so its second byte carries the value.
Bytes MakeBgra(std::uint32_t layout, std::uint32_t width, std::uint32_t height) {
  Bytes b;
  PutText(b, "BGRA");
  Put32(b, layout);
  Put32(b, width);
  Put32(b, height);
  // Oversized headers get no pixels.
  if (std::uint64_t{width} * height > 1000) return b;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < 4; ++c) {
        const std::uint8_t v = Channel(static_cast<int>(x), static_cast<int>(y), c);
        // 16-bit channels: a low byte that must not show.
        if (layout == kLayout16) Put8(b, v ^ 0x5A);
        Put8(b, v);
      }
    }
  }
  return b;
}

TEST_F(DecodeBgraTest, BothChannelLayoutsGiveArgb32) {
  for (std::uint32_t layout : {kLayout8, kLayout16}) {
    SCOPED_TRACE(testing::Message() << std::hex << layout);
    const GraphImage* image = Decode(DecodeBgra, MakeBgra(layout, 3, 2));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format.ColorBitDepth, 32);
    EXPECT_EQ(image->format.AlphaBitMask, 0xFF000000u);
    EXPECT_EQ(image->format.RedBitMask, 0xFF0000u);
    EXPECT_EQ(image->format.BlueBitMask, 0xFFu);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pitch, 12);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        // Pixel (1, 0) has blue 53, green 70, red 87 and alpha 104, which gives 0x68574635. Both
        // layouts must arrive at this same value, as only the high byte of a 16-bit channel
        // counts.
        const std::uint32_t expected = std::uint32_t{Channel(x, y, 3)} << 24 |
                                       std::uint32_t{Channel(x, y, 2)} << 16 |
                                       std::uint32_t{Channel(x, y, 1)} << 8 | Channel(x, y, 0);
        ASSERT_EQ(PixelAt(*image, x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST_F(DecodeBgraTest, RefusesOtherLayoutsAndShortData) {
  auto shortened = [](Bytes b) {
    b.pop_back();
    return b;
  };
  Bytes wrongMagic = MakeBgra(kLayout8, 2, 2);
  wrongMagic[3] = 'B';
  // The last two have headers only. Their sizes are there for the arithmetic: 0x40000000 x 4
  // pixels is 2^32, which is 0 when kept in 32 bits, so a length check done that way would find
  // enough data.
  const Bytes cases[] = {
      MakeBgra(0x08080800, 2, 2),
      MakeBgra(0x10101011, 2, 2),
      MakeBgra(0, 2, 2),
      wrongMagic,
      shortened(MakeBgra(kLayout8, 2, 2)),
      shortened(MakeBgra(kLayout16, 2, 2)),
      MakeBgra(kLayout8, 0, 2),
      MakeBgra(kLayout8, 0x40000000, 4),
      MakeBgra(kLayout16, 0xFFFFFFFF, 0xFFFFFFFF),
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    ExpectRefused(DecodeBgra, cases[i]);
  }
}

// The file and, in rows, the stored values: rowBytes apart, bytesPerPixel each.
Bytes MakeDds(const DdsFields& s, int rowBytes, int bytesPerPixel) {
  Bytes b = MakeDdsHeader(s);
  for (std::uint32_t y = 0; y < s.height; ++y) {
    for (int i = 0; i < rowBytes; ++i) {
      // Bytes past the last whole pixel of the width get the filler 0xEE. With 8-byte rows of
      // three 2-byte pixels, bytes 6 and 7 give x = 3 and are padding, so a decoder that ignores
      // the pitch reads the second row from the wrong place.
      const int x = i / bytesPerPixel;
      Put8(b, x < static_cast<int>(s.width) ? Channel(x, static_cast<int>(y), i % bytesPerPixel)
                                            : 0xEE);
    }
  }
  return b;
}

// The value a little-endian read of the pixel's bytes gives, matching the byte order MakeDds
// writes: for two bytes, pixel (1, 0) is 53 and 70, hence 0x4635.
std::uint32_t StoredValue(int x, int y, int bytes) {
  std::uint32_t v = 0;
  for (int c = 0; c < bytes; ++c) v |= std::uint32_t{Channel(x, y, c)} << (8 * c);
  return v;
}

// The first character lands in the lowest byte, so "DXT2" becomes 0x32545844. Going through
// uint8_t first keeps a negative char from spreading its sign into the higher bytes.
constexpr std::uint32_t FourCc(char a, char b, char c, char d) {
  return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
         std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

TEST_F(DecodeDdsTest, LayoutFromMasksOrFormatCode) {
  struct Case {
    const char* name;
    DdsFields fields;
    int depth;
    std::uint32_t masks[4];  // expected red, green, blue, alpha
    // Serves twice: as the row length MakeDds writes and as the pitch the image must report.
    // Without the pitch bit it is the packed row, 3 pixels times the bytes per pixel.
    int pitch;
  };
  auto fields = [](std::uint32_t flags, std::uint32_t pitch, std::uint32_t formatFlags,
                   std::uint32_t fourCc, std::uint32_t bitCount, std::uint32_t r, std::uint32_t g,
                   std::uint32_t b, std::uint32_t a) {
    DdsFields s;
    s.flags = flags;
    s.pitch = pitch;
    s.formatFlags = formatFlags;
    s.fourCc = fourCc;
    s.bitCount = bitCount;
    s.masks[0] = r;
    s.masks[1] = g;
    s.masks[2] = b;
    s.masks[3] = a;
    return s;
  };
  // 0x100F differs from 0x1007 by 0x8, the bit that makes the pitch field count. The format-code
  // cases leave the bit count and masks at 0, so the expected depth and masks can come only from
  // the code.
  const Case cases[] = {
      {"RGB and alpha, 32 bits",
       fields(0x1007, 0, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
       32,
       {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
       12},
      {"RGB 5:6:5, alpha mask ignored",
       fields(0x1007, 0, 0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0x8000),
       16,
       {0xF800, 0x7E0, 0x1F, 0},
       6},
      {"RGB 24 bits with the pitch bit",
       fields(0x100F, 12, 0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0),
       24,
       {0xFF0000, 0xFF00, 0xFF, 0},
       12},
      {"pitch ignored without its bit",
       fields(0x1007, 12, 0x40, 0, 16, 0x7C00, 0x3E0, 0x1F, 0),
       16,
       {0x7C00, 0x3E0, 0x1F, 0},
       6},
      {"format code 21",
       fields(0x1007, 0, 0x4, 21, 0, 0, 0, 0, 0),
       32,
       {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
       12},
      {"format code 23 with the pitch bit",
       fields(0x100F, 8, 0x4, 23, 0, 0, 0, 0, 0),
       16,
       {0xF800, 0x7E0, 0x1F, 0},
       8},
      {"format code 27", fields(0x1007, 0, 0x4, 27, 0, 0, 0, 0, 0), 8, {0xE0, 0x1C, 0x3, 0}, 3},
      {"format code 35",
       fields(0x1007, 0, 0x4, 35, 0, 0, 0, 0, 0),
       32,
       {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int bytes = c.depth / 8;
    const GraphImage* image = Decode(DecodeDds, MakeDds(c.fields, c.pitch, bytes));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format.ColorBitDepth, c.depth);
    EXPECT_EQ(image->format.BytesPerPixel, bytes);
    EXPECT_EQ(image->format.RedBitMask, c.masks[0]);
    EXPECT_EQ(image->format.GreenBitMask, c.masks[1]);
    EXPECT_EQ(image->format.BlueBitMask, c.masks[2]);
    EXPECT_EQ(image->format.AlphaBitMask, c.masks[3]);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->pitch, c.pitch);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        ASSERT_EQ(PixelAt(*image, x, y), StoredValue(x, y, bytes)) << x << "," << y;
  }
}

TEST_F(DecodeDdsTest, RefusesUnknownAndShortFiles) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Starts from the default fields and applies one change, so a case differs from the plain file
  // only in what its name says. The 12 bytes per row are three pixels of 4 bytes.
  auto with = [](auto change, int rowBytes = 12) {
    DdsFields s;
    change(s);
    return MakeDds(s, rowBytes, 4);
  };
  Bytes shortData = with([](DdsFields&) {});
  shortData.pop_back();
  Bytes wrongMagic = with([](DdsFields&) {});
  wrongMagic[2] = 'T';
  const Case cases[] = {
      {"magic", wrongMagic},
      {"DXT2, premultiplied", with([](DdsFields& s) {
         s.formatFlags = 0x4;
         s.fourCc = FourCc('D', 'X', 'T', '2');
       })},
      {"format code 28 not in the table", with([](DdsFields& s) {
         s.formatFlags = 0x4;
         s.fourCc = 28;
       })},
      {"luminance", with([](DdsFields& s) { s.formatFlags = 0x20000; })},
      {"no format flags", with([](DdsFields& s) { s.formatFlags = 0; })},
      {"12 bits per pixel", with([](DdsFields& s) { s.bitCount = 12; })},
      {"pitch below the row", with([](DdsFields& s) {
         // The bit has to be set for the pitch to be looked at; 11 is one byte less than the 12 a
         // row needs.
         s.flags |= 0x8;
         s.pitch = 11;
       })},
      {"width 0", with([](DdsFields& s) { s.width = 0; })},
      {"height 0", with([](DdsFields& s) { s.height = 0; })},
      {"2 GB rows", with([](DdsFields& s) { s.width = 0x20000000; })},
      {"short data", shortData},
      {"short description", Bytes(wrongMagic.begin(), wrongMagic.begin() + 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(DecodeDds, c.bytes);
  }
  Decode(DecodeDds, with([](DdsFields& s) { s.fourth = 'x'; }));
}

// A compressed file: its header and the blocks as given.
Bytes MakeCompressedDds(char format, std::uint32_t width, std::uint32_t height,
                        const Bytes& blocks) {
  // The blocks are appended without being measured against the width and height, which lets a test
  // pass too few of them.
  DdsFields s;
  s.width = width;
  s.height = height;
  s.formatFlags = 0x4;
  s.fourCc = FourCc('D', 'X', 'T', format);
  Bytes b = MakeDdsHeader(s);
  b.insert(b.end(), blocks.begin(), blocks.end());
  return b;
}

Bytes Le16Bytes(std::uint16_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

// A colour half: two 5:6:5 colours and four rows of 2-bit indices.
Bytes ColourBlock(std::uint16_t c0, std::uint16_t c1, const std::uint8_t rows[4]) {
  // Gives 8 bytes: a whole DXT1 block, or the second half of a DXT3 or DXT5 block after its 8
  // alpha bytes. In DXT1 the order of the colours matters, since c0 above c1 selects the
  // four-colour form.
  Bytes b = Le16Bytes(c0);
  const Bytes second = Le16Bytes(c1);
  b.insert(b.end(), second.begin(), second.end());
  b.insert(b.end(), rows, rows + 4);
  return b;
}

// DXT1 over a picture of 5 x 3, two blocks wide: the first block in its four-colour form (red,
// blue and the two thirds between), the second in its three-colour form with transparent black;
// the blocks' pixels past the picture are left out.
TEST_F(DecodeDdsTest, Dxt1BlocksDecodeToArgb32) {
  // The leftmost pixel sits in the lowest two bits: 0xE4 is 11 10 01 00, read from the right as 0,
  // 1, 2, 3.
  const std::uint8_t ramp[4] = {0xE4, 0xE4, 0xE4, 0xE4};   // index x in column x
  const std::uint8_t holes[4] = {0xFF, 0xAA, 0xAA, 0xAA};  // row 0 index 3, the others 2
  Bytes blocks = ColourBlock(0xF800, 0x001F, ramp);
  const Bytes second = ColourBlock(0x001F, 0xF800, holes);
  blocks.insert(blocks.end(), second.begin(), second.end());
  const GraphImage* image = Decode(DecodeDds, MakeCompressedDds('1', 5, 3, blocks));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->format.ColorBitDepth, 32);
  EXPECT_EQ(image->format.AlphaBitMask, 0xFF000000u);
  EXPECT_EQ(image->width, 5);
  EXPECT_EQ(image->height, 3);
  // Five pixels of 4 bytes; the pitch follows the picture's width, not the eight columns the two
  // blocks cover.
  EXPECT_EQ(image->pitch, 20);
  // The in-between colours are thirds: (2 * 255 + 0) / 3 = 170 = 0xAA and 255 / 3 = 85 = 0x55.
  const std::uint32_t four[4] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(*image, x, y), four[x]) << x << "," << y;
    // Only the second block's first column is inside the picture. Index 2 is the midpoint, 255 / 2
    // cut to 127 = 0x7F, and index 3 in row 0 is zero in alpha as well as colour.
    EXPECT_EQ(PixelAt(*image, 4, y), y == 0 ? 0u : 0xFF7F007Fu) << y;
  }
}

// DXT3 takes a 4-bit alpha a pixel; DXT5 two alphas and the ones between, seven steps when the
// first is above the second, else five with 0 and 255 as the last two.
TEST_F(DecodeDdsTest, Dxt3AndDxt5AlphasDecode) {
  const std::uint8_t white[4] = {0, 0, 0, 0};
  const Bytes colour = ColourBlock(0xFFFF, 0x0000, white);
  Bytes explicitAlpha;
  // Pixel n gets alpha n, with the even pixel in the low four bits: the bytes run 0x10, 0x32 up to
  // 0xFE. Widening to 8 bits multiplies by 17, so 15 becomes 255.
  for (int i = 0; i < 8; ++i)
    explicitAlpha.push_back(static_cast<std::uint8_t>((2 * i) | (2 * i + 1) << 4));
  explicitAlpha.insert(explicitAlpha.end(), colour.begin(), colour.end());
  const GraphImage* dxt3 = Decode(DecodeDds, MakeCompressedDds('3', 4, 4, explicitAlpha));
  ASSERT_NE(dxt3, nullptr);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(PixelAt(*dxt3, i % 4, i / 4), std::uint32_t(i * 17) << 24 | 0xFFFFFF) << i;

  struct Case {
    std::uint8_t a0, a1;
    // Listed by index, fractions cut: with 255 and 0, index 2 is 6 * 255 / 7 = 218; with 0 and 255
    // it is 255 / 5 = 51.
    int alphas[8];
  } const cases[] = {{255, 0, {255, 0, 218, 182, 145, 109, 72, 36}},
                     {0, 255, {0, 255, 51, 102, 153, 204, 0, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.a0) << " " << int(c.a1));
    Bytes block = {c.a0, c.a1};
    std::uint64_t bits = 0;
    // Sixteen 3-bit indices fill 48 bits, stored as six bytes from the lowest up. Some straddle
    // bytes: pixel 5 takes bits 15 to 17, in the second and third byte.
    for (int i = 0; i < 16; ++i) bits |= std::uint64_t(i % 8) << (3 * i);
    for (int i = 0; i < 6; ++i) block.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    block.insert(block.end(), colour.begin(), colour.end());
    const GraphImage* dxt5 = Decode(DecodeDds, MakeCompressedDds('5', 4, 4, block));
    ASSERT_NE(dxt5, nullptr);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(PixelAt(*dxt5, i % 4, i / 4), std::uint32_t(c.alphas[i % 8]) << 24 | 0xFFFFFF) << i;
  }
}

TEST_F(DecodeDdsTest, CompressedFilesOfBadSizesAreRefused) {
  const Bytes block(8, 0);
  Bytes shortBlocks = MakeCompressedDds('1', 8, 4, Bytes(15, 0));  // two blocks less a byte
  // A DXT1 block takes 8 bytes, a DXT3 or DXT5 block 16. The huge sizes probe overflow: rounding
  // 0xFFFFFFFF up to whole blocks by adding 3 wraps to 2 in 32 bits, which would leave no blocks
  // to require.
  const Bytes cases[] = {
      shortBlocks,
      MakeCompressedDds('1', 0, 4, block),
      MakeCompressedDds('5', 4, 0, Bytes(16, 0)),
      MakeCompressedDds('1', 0x40000000, 4, block),
      MakeCompressedDds('3', 0xFFFFFFFF, 0xFFFFFFFF, Bytes(16, 0)),
      MakeCompressedDds('5', 4, 8, Bytes(16, 0)),  // the second row of blocks is missing
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    ExpectRefused(DecodeDds, cases[i]);
  }
}

}  // namespace
