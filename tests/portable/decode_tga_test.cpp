/*
 * Checks DecodeTga on files assembled field by field through TgaFields and MakeTga, so a test can
 * set any header value, valid or not. Colour gives each position its own value and StoredPixels
 * writes those values in the file order the descriptor asks for, while expectations are always
 * read by x and y from the top left. Separate tests cover alpha from the extension area, colour
 * maps, run-length packets, the size limit and refusals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/image_formats.h"
#include "image_bytes.h"

namespace {

using DecodeTgaTest = DecoderTest;

// A colour of `bytes` bytes for (x, y), different for every pixel of the small pictures.
std::uint32_t Colour(int x, int y, int bytes) {
  const std::uint32_t v = 0x9E3779B9u * static_cast<std::uint32_t>(x * 31 + y * 7 + 1);
  // Four bytes are handled apart because shifting a 32-bit value by 32 is undefined. For two bytes
  // the mask is 0xFFFF.
  return bytes == 4 ? v : v & ((1u << (8 * bytes)) - 1);
}

// Writes the low byte first, so 0xRRGGBB is stored as blue, green, red.
void PutValue(Bytes& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) Put8(b, v >> (8 * i));
}

// Raw pixel data in the order the descriptor's orientation bits give.
Bytes StoredPixels(int width, int height, int bytes, int descriptor) {
  Bytes b;
  for (int row = 0; row < height; ++row) {
    // Bit 0x20 means the top row comes first, bit 0x10 that rows run from right to left. In a 3x2
    // picture the first stored pixel is (0, 1) for descriptor 0 and (2, 0) for 0x30.
    const int y = descriptor & 0x20 ? row : height - 1 - row;
    for (int column = 0; column < width; ++column) {
      const int x = descriptor & 0x10 ? width - 1 - column : column;
      PutValue(b, Colour(x, y, bytes), bytes);
    }
  }
  return b;
}

TEST_F(DecodeTgaTest, TrueColourInEveryOrientation) {
  const int kDepths[] = {16, 24, 32};
  // The four combinations of the two orientation bits. The expected pixels are the same for each,
  // since the decoder must undo the stored order.
  const int kDescriptors[] = {0x20, 0x00, 0x30, 0x10};
  for (int depth : kDepths) {
    for (int descriptor : kDescriptors) {
      SCOPED_TRACE(testing::Message() << depth << " bits, descriptor " << descriptor);
      const int bytes = depth / 8;
      TgaFields fields;
      fields.width = 3;
      fields.height = 2;
      fields.pixelBits = depth;
      fields.descriptor = descriptor;
      fields.data = StoredPixels(3, 2, bytes, descriptor);
      const GraphImage* image = Decode(DecodeTga, MakeTga(fields));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->format.ColorBitDepth, depth);
      EXPECT_EQ(image->width, 3);
      EXPECT_EQ(image->height, 2);
      // Rows are not padded: three pixels take 6, 9 or 12 bytes.
      EXPECT_EQ(image->pitch, 3 * bytes);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
          ASSERT_EQ(PixelAt(*image, x, y), Colour(x, y, bytes)) << x << "," << y;
    }
  }
}

// Lets a table name a layout by the function that fills it. The format is zeroed first, so members
// the function leaves alone compare as zero.
ColorFormat Format(void (*make)(ColorFormat*)) {
  ColorFormat f{};
  make(&f);
  return f;
}

// Without an extension area 32-bit pixels carry alpha and 16-bit ones do not; the area's
// attributes type 3 gives both alpha, any other type neither.
TEST_F(DecodeTgaTest, ExtensionAreaDecidesAlpha) {
  struct Case {
    int depth;
    int attributes;
    bool footer;
    void (*format)(ColorFormat*);  // null: refused
  };
  // A footer without an extension area must act like no footer at all. Type 3 at 24 bits claims
  // alpha that the pixel has no room for, and the file is refused.
  const Case cases[] = {
      {16, kNoExtension, false, ColorFormatX1R5G5B5},
      {16, kNoExtension, true, ColorFormatX1R5G5B5},
      {16, 3, true, ColorFormatA1R5G5B5},
      {16, 0, true, ColorFormatX1R5G5B5},
      {32, kNoExtension, false, ColorFormatARGB32},
      {32, kNoExtension, true, ColorFormatARGB32},
      {32, 3, true, ColorFormatARGB32},
      {32, 2, true, ColorFormatRGB32},
      {24, kNoExtension, false, ColorFormatRGB24},
      {24, 0, true, ColorFormatRGB24},
      {24, 3, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits, attributes " << c.attributes
                                    << (c.footer ? ", footer" : ""));
    TgaFields fields;
    fields.width = 2;
    fields.height = 2;
    fields.pixelBits = c.depth;
    // Uses the descriptor TgaFields starts with, so the stored order and the header agree.
    fields.data = StoredPixels(2, 2, c.depth / 8, fields.descriptor);
    fields.footer = c.footer;
    fields.attributes = c.attributes;
    if (!c.format) {
      ExpectRefused(DecodeTga, MakeTga(fields));
      continue;
    }
    const GraphImage* image = Decode(DecodeTga, MakeTga(fields));
    ASSERT_NE(image, nullptr);
    const ColorFormat expected = Format(c.format);
    EXPECT_TRUE(SameColorFormat(&image->format, &expected));
    // Compared separately, so that the test does not depend on SameColorFormat looking at this
    // mask.
    EXPECT_EQ(image->format.SpareBitMask, expected.SpareBitMask);
    // The whole value is compared, including the bits that may be alpha: the attributes change how
    // a pixel is described, not its bytes.
    EXPECT_EQ(PixelAt(*image, 1, 1), Colour(1, 1, c.depth / 8));
  }
}

// Map entries of 24 bits as 0xRRGGBB.
std::uint32_t MapEntry(int i) { return 0x102030u * static_cast<std::uint32_t>(i + 1) & 0xFFFFFF; }

struct MappedCase {
  const char* name;
  int first, length;
  bool runLength;
  std::vector<int> indices;  // the 4x2 picture, top row first
  std::vector<int> present;  // table entries the picture may show (others are 0)
};

TEST_F(DecodeTgaTest, ColourMappedPicturesLookUpTheirMap) {
  // In the first two cases the map covers entries 2 to 4, so indices 0 and 255 must give 0. In the
  // last one it would reach entry 257, beyond a one-byte index. The excess must be dropped and not
  // wrap round to entries 0 and 1.
  const MappedCase cases[] = {
      {"raw", 2, 3, false, {2, 3, 4, 0, 4, 3, 2, 255}, {2, 3, 4}},
      {"run-length", 2, 3, true, {3, 3, 3, 2, 4, 0, 0, 255}, {2, 3, 4}},
      {"map past entry 255", 254, 4, false, {254, 255, 0, 1, 255, 254, 2, 3}, {254, 255}},
  };
  for (const MappedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TgaFields fields;
    fields.mapType = 1;
    fields.imageType = c.runLength ? 9 : 1;
    fields.mapFirst = c.first;
    fields.mapLength = c.length;
    fields.mapEntryBits = 24;
    fields.pixelBits = 8;
    fields.width = 4;
    fields.height = 2;
    // The stored map begins with entry mapFirst, not with entry 0.
    for (int i = 0; i < c.length; ++i) PutValue(fields.map, MapEntry(c.first + i), 3);
    if (c.runLength) {
      // A run of three, a raw packet of two, a run of two, a raw packet of one.
      const std::vector<int>& p = c.indices;
      // A set high bit marks a run, and the low seven bits hold the count less one: 0x82 is a run
      // of three, 0x01 two raw pixels. The packets add up to 8 pixels, and the raw packet crosses
      // from the first row into the second. The case's indices must repeat where the runs are.
      fields.data = {0x82,
                     static_cast<std::uint8_t>(p[0]),
                     0x01,
                     static_cast<std::uint8_t>(p[3]),
                     static_cast<std::uint8_t>(p[4]),
                     0x81,
                     static_cast<std::uint8_t>(p[5]),
                     0x00,
                     static_cast<std::uint8_t>(p[7])};
    } else {
      for (int index : c.indices) Put8(fields.data, index);
    }
    const GraphImage* image = Decode(DecodeTga, MakeTga(fields));
    ASSERT_NE(image, nullptr);
    // The result holds looked-up colours, not indices: four pixels of three bytes make the pitch
    // of 12.
    EXPECT_EQ(image->format.ColorBitDepth, 24);
    EXPECT_EQ(image->pitch, 12);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        const int index = c.indices[y * 4 + x];
        bool inMap = false;
        for (int p : c.present) inMap |= p == index;
        ASSERT_EQ(PixelAt(*image, x, y), inMap ? MapEntry(index) : 0u) << x << "," << y;
      }
    }
  }
}

// 32-bit run-length data for a 3x2 picture, bottom row first.
TEST_F(DecodeTgaTest, RunLengthPacketsAreCutAtThePictureEnd) {
  const std::uint32_t a = 0x11223344, b = 0x55667788, c = 0x99AABBCC, d = 0xDDEEFF01;
  struct Case {
    const char* name;
    std::vector<std::uint32_t> packets;  // header bytes with their values, 32-bit words
    bool footer;
    std::vector<std::uint32_t> bottomUp;  // the six expected pixels in file order
  };
  // The picture has six pixels. 0xFF asks for a run of 128 where four are left, and 0x7F for 128
  // raw pixels where one is left, so b and c are ignored. Where data ends early the remaining
  // pixels stay 0, and footer bytes must not be read as pixels. A run whose value is missing
  // writes nothing.
  const Case cases[] = {
      {"run then raw", {0x81, a, 0x03, b, c, d, a}, false, {a, a, b, c, d, a}},
      {"run past the end", {0x01, a, b, 0xFF, c}, false, {a, b, c, c, c, c}},
      {"raw past the end", {0x84, d, 0x7F, a, b, c}, false, {d, d, d, d, d, a}},
      {"data end early", {0x81, a, 0x01, b}, false, {a, a, b, 0, 0, 0}},
      {"data end early before a footer", {0x81, a, 0x01, b}, true, {a, a, b, 0, 0, 0}},
      {"run without its value", {0x81, a, 0x85}, false, {a, a, 0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TgaFields fields;
    fields.imageType = 10;
    fields.width = 3;
    fields.height = 2;
    fields.pixelBits = 32;
    fields.descriptor = 0;
    fields.footer = k.footer;
    // Headers take one byte in the file and pixels four, so the loop has to follow the packets. A
    // run is followed by one value, a raw packet by its count: 0x03 by four. Lists that end inside
    // a packet simply stop there.
    bool header = true;
    int valuesLeft = 0;
    for (std::uint32_t word : k.packets) {
      if (header) {
        Put8(fields.data, word);
        valuesLeft = word & 0x80 ? 1 : static_cast<int>(word & 0x7F) + 1;
        header = false;
      } else {
        Put32(fields.data, word);
        header = --valuesLeft == 0;
      }
    }
    const GraphImage* image = Decode(DecodeTga, MakeTga(fields));
    ASSERT_NE(image, nullptr);
    // File order starts at the bottom left, so pixel 0 is (0, 1) and pixel 4 is (1, 0).
    for (int i = 0; i < 6; ++i)
      ASSERT_EQ(PixelAt(*image, i % 3, 1 - i / 3), k.bottomUp[i]) << "pixel " << i;
  }
}

TEST_F(DecodeTgaTest, SidesBelow4096Only) {
  struct Case {
    int width, height;
    bool accepted;
  };
  // The other side is 1, so the amount of data stays small and just the length of one side
  // decides.
  const Case cases[] = {{4095, 1, true}, {1, 4095, true}, {4096, 1, false}, {1, 4096, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    TgaFields fields;
    fields.width = c.width;
    fields.height = c.height;
    // The refused sizes get complete data too, so a shortage of bytes cannot be the cause.
    fields.data = StoredPixels(c.width, c.height, 3, fields.descriptor);
    if (!c.accepted) {
      ExpectRefused(DecodeTga, MakeTga(fields));
      continue;
    }
    const GraphImage* image = Decode(DecodeTga, MakeTga(fields));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(PixelAt(*image, c.width - 1, c.height - 1), Colour(c.width - 1, c.height - 1, 3));
  }
}

TEST_F(DecodeTgaTest, RefusesWhatItDoesNotRead) {
  // Two acceptable pictures, this one and the mapped one below, are the starting points. Cases
  // built from them change as little as possible, so that the refusal can be traced to that
  // change.
  TgaFields good;
  good.width = 2;
  good.height = 2;
  good.data = StoredPixels(2, 2, 3, good.descriptor);
  // Works on a copy, so one case's change does not leak into the next.
  auto with = [&](auto change) {
    TgaFields fields = good;
    change(fields);
    return MakeTga(fields);
  };
  TgaFields mapped = good;
  mapped.mapType = 1;
  mapped.imageType = 1;
  mapped.mapLength = 2;
  mapped.mapEntryBits = 24;
  mapped.pixelBits = 8;
  // Two map entries of three bytes each, followed by four one-byte indices for the 2x2 picture.
  mapped.map = Bytes(6, 0x40);
  mapped.data = {0, 1, 1, 0};
  const Bytes goodBytes = MakeTga(good);
  Bytes extensionPastTheEnd = goodBytes;
  extensionPastTheEnd.resize(extensionPastTheEnd.size() + 26);
  const std::size_t footerAt = extensionPastTheEnd.size() - 26;
  // The footer's first field is the offset of the extension area. It points 10 bytes before the
  // footer, leaving 36 bytes to the end of the file, too few for the area. The signature goes 8
  // bytes into the footer.
  Patch32(extensionPastTheEnd, footerAt, static_cast<std::uint32_t>(footerAt - 10));
  std::memcpy(extensionPastTheEnd.data() + footerAt + 8, "TRUEVISION-XFILE", 16);

  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Raw data that is one byte short is refused, unlike run-length data, which is filled up with
  // zeros. The short header has 17 of its 18 bytes.
  const Case cases[] = {
      {"image id present", with([](TgaFields& s) { s.idLength = 1; })},
      {"image type 0", with([](TgaFields& s) { s.imageType = 0; })},
      {"grey image type 3", with([](TgaFields& s) { s.imageType = 3; })},
      {"image type 8", with([](TgaFields& s) { s.imageType = 8; })},
      {"grey run-length type 11", with([](TgaFields& s) { s.imageType = 11; })},
      {"image type 32", with([](TgaFields& s) { s.imageType = 32; })},
      {"x origin", with([](TgaFields& s) { s.xOrigin = 1; })},
      {"8-bit true colour", with([](TgaFields& s) { s.pixelBits = 8; })},
      {"15-bit true colour", with([](TgaFields& s) { s.pixelBits = 15; })},
      {"width 0", with([](TgaFields& s) { s.width = 0; })},
      {"raw data short", with([](TgaFields& s) { s.data.pop_back(); })},
      {"header short", Bytes(goodBytes.begin(), goodBytes.begin() + 17)},
      {"extension area past the end", extensionPastTheEnd},
      {"colour map longer than the file",
       [&] {
         TgaFields s = mapped;
         // 200 entries of three bytes need 600 bytes, far more than the file holds.
         s.mapLength = 200;
         return MakeTga(s);
       }()},
      {"map entries of 8 bits",
       [&] {
         TgaFields s = mapped;
         // Two entries of one byte would fit in the six map bytes, so the entry size is what gets
         // refused.
         s.mapEntryBits = 8;
         return MakeTga(s);
       }()},
      {"two-byte indices",
       [&] {
         TgaFields s = mapped;
         s.pixelBits = 16;
         // Eight bytes are enough for four two-byte indices, so the data is not short and the
         // index size decides.
         s.data.resize(8);
         return MakeTga(s);
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(DecodeTga, c.bytes);
  }
  Decode(DecodeTga, MakeTga(mapped));
}

}  // namespace
