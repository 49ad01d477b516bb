/*
 * Checks DecodePng by generating a picture for each combination of colour type, depth,
 * transparency and interlacing in a table, and comparing the decoded bytes with values computed
 * without any decoder. PixelSamples is the shared source: MakePicture packs its samples into PNG
 * rows, while DecodedPixel converts the same samples to the expected output bytes, so both sides
 * must keep using it. Further tests damage, cut or prefix an encoded file, or write chunks by
 * hand, and expect a refusal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "png_jpeg_decode.h"
#include "png_jpeg_encode.h"

namespace {

constexpr int kWidth = 13;  // rows of 1, 2 and 4 bits end inside a byte
constexpr int kHeight = 9;  // every Adam7 pass has rows

// One kind of PNG together with the layout that its decoding must have.
struct PngCase {
  const char* name;
  int colorType;
  int bitDepth;
  bool transparency;  // tRNS: alpha per palette entry, or one transparent grey or RGB value
  bool interlaced;
  LayoutFields layout;
  bool greyPalette;
};

// Being constant expressions, these can serve as case labels below and be narrowed to a byte
// inside braces.
constexpr int kGrey = PNG_COLOR_TYPE_GRAY;
constexpr int kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA;
constexpr int kPalette = PNG_COLOR_TYPE_PALETTE;
constexpr int kRgb = PNG_COLOR_TYPE_RGB;
constexpr int kRgba = PNG_COLOR_TYPE_RGB_ALPHA;

// The expected layout follows from colour and alpha alone, whatever the stored depth: grey takes
// one byte, grey with alpha two, colour three and colour with alpha four. A tRNS chunk counts as
// alpha. The grey palette is expected just for grey without alpha.
const PngCase kPngCases[] = {
    {"Grey1", kGrey, 1, false, false, kGrey8Fields, true},
    {"Grey2", kGrey, 2, false, false, kGrey8Fields, true},
    {"Grey4", kGrey, 4, false, false, kGrey8Fields, true},
    {"Grey8", kGrey, 8, false, false, kGrey8Fields, true},
    {"Grey16", kGrey, 16, false, false, kGrey8Fields, true},
    {"GreyAlpha8", kGreyAlpha, 8, false, false, kGrey16Fields, false},
    {"GreyAlpha16", kGreyAlpha, 16, false, false, kGrey16Fields, false},
    {"Palette1", kPalette, 1, false, false, kRgb24Fields, false},
    {"Palette2", kPalette, 2, false, false, kRgb24Fields, false},
    {"Palette4", kPalette, 4, false, false, kRgb24Fields, false},
    {"Palette8", kPalette, 8, false, false, kRgb24Fields, false},
    {"Palette1Trns", kPalette, 1, true, false, kArgb32Fields, false},
    {"Palette2Trns", kPalette, 2, true, false, kArgb32Fields, false},
    {"Palette4Trns", kPalette, 4, true, false, kArgb32Fields, false},
    {"Palette8Trns", kPalette, 8, true, false, kArgb32Fields, false},
    {"Rgb8", kRgb, 8, false, false, kRgb24Fields, false},
    {"Rgb16", kRgb, 16, false, false, kRgb24Fields, false},
    {"Rgba8", kRgba, 8, false, false, kArgb32Fields, false},
    {"Rgba16", kRgba, 16, false, false, kArgb32Fields, false},
    {"Grey2Trns", kGrey, 2, true, false, kGrey16Fields, false},
    {"Grey8Trns", kGrey, 8, true, false, kGrey16Fields, false},
    {"Grey16Trns", kGrey, 16, true, false, kGrey16Fields, false},
    {"Rgb8Trns", kRgb, 8, true, false, kArgb32Fields, false},
    {"Rgb16Trns", kRgb, 16, true, false, kArgb32Fields, false},
    {"Grey1Interlaced", kGrey, 1, false, true, kGrey8Fields, true},
    {"Palette4TrnsInterlaced", kPalette, 4, true, true, kArgb32Fields, false},
    {"Rgba8Interlaced", kRgba, 8, false, true, kArgb32Fields, false},
};

void PrintTo(const PngCase& c, std::ostream* out) { *out << c.name; }

// A palette picture stores one index per pixel, so it falls under the default together with grey.
int StoredChannels(int colorType) {
  switch (colorType) {
    case kGreyAlpha:
      return 2;
    case kRgb:
      return 3;
    case kRgba:
      return 4;
    default:
      return 1;
  }
}

// The sizes are 2, 4, 16 and 200. At 8 bits the palette is deliberately not full, so indices from
// 200 on would be invalid.
int PaletteSize(int bitDepth) { return std::min(1 << bitDepth, 200); }

// A sample of every stored channel, spread over the whole range of the depth.
std::uint16_t Sample(int x, int y, int channel, int bitDepth, int colorType) {
  // A hash of the position, so the picture and the expectation can each recompute a sample without
  // storing it. The arithmetic is unsigned, where overflow wraps by definition.
  std::uint32_t h = std::uint32_t(x + 1) * 73856093u ^ std::uint32_t(y + 1) * 19349663u ^
                    std::uint32_t(channel + 1) * 83492791u;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  // The remainder keeps an index inside the palette; masking to 8 bits could give 255 where the
  // last entry is 199.
  if (colorType == kPalette) return std::uint16_t(h % std::uint32_t(PaletteSize(bitDepth)));
  return std::uint16_t(h & ((1u << bitDepth) - 1));
}

// The value of the tRNS chunk of a grey or RGB picture, for every channel.
std::uint16_t TransparentSample(int channel, int bitDepth) {
  // Channels get different values, so a mix-up of channels shows: at 8 bits they are 1, 242 and
  // 227, at 16 bits 1, 754 and 1507. At 1 bit the grey value is 1.
  return std::uint16_t((channel * 0x2F1 + 1) & ((1u << bitDepth) - 1));
}

// Every third pixel takes the transparent value, so both alpha values occur (others may match
// it by chance).
bool MadeTransparent(const PngCase& c, int x, int y) {
  // The pattern shifts from row to row: row 0 has x 0, 3, 6 and so on, row 1 has x 1, 4, 7.
  // Palette pictures are left out because their alpha comes from the entry.
  return c.transparency && c.colorType != kPalette && (x + 2 * y) % 3 == 0;
}

// Samples come in PNG order: red, green, blue, alpha, or grey, alpha, or a single palette index.
std::vector<std::uint16_t> PixelSamples(const PngCase& c, int x, int y) {
  std::vector<std::uint16_t> samples;
  for (int ch = 0; ch < StoredChannels(c.colorType); ++ch) {
    samples.push_back(MadeTransparent(c, x, y) ? TransparentSample(ch, c.bitDepth)
                                               : Sample(x, y, ch, c.bitDepth, c.colorType));
  }
  return samples;
}

// The casts keep the low 8 bits: entry 7 has red 7 x 37 + 11 = 270, stored as 14.
png_color PaletteColor(int i) {
  return {png_byte(i * 37 + 11), png_byte(i * 91 + 3), png_byte(255 - i * 53)};
}

// One entry fewer than the palette, so the last entry keeps the default opaque alpha.
int PaletteAlphaCount(int bitDepth) { return std::max(1, PaletteSize(bitDepth) - 1); }
// Wraps like the colours: entry 6 gives 287, stored as 31.
std::uint8_t PaletteAlpha(int i) { return std::uint8_t(i * 47 + 5); }

PngPicture MakePicture(const PngCase& c) {
  PngPicture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.bitDepth = c.bitDepth;
  picture.colorType = c.colorType;
  picture.interlaced = c.interlaced;
  if (c.colorType == kPalette) {
    for (int i = 0; i < PaletteSize(c.bitDepth); ++i) picture.palette.push_back(PaletteColor(i));
    if (c.transparency) {
      for (int i = 0; i < PaletteAlphaCount(c.bitDepth); ++i) {
        picture.paletteAlpha.push_back(PaletteAlpha(i));
      }
    }
  } else if (c.transparency) {
    picture.transparentColor = true;
    // Grey pictures use the gray field and RGB pictures the other three. Filling all four lets one
    // branch serve both types.
    picture.transparent.gray = TransparentSample(0, c.bitDepth);
    picture.transparent.red = TransparentSample(0, c.bitDepth);
    picture.transparent.green = TransparentSample(1, c.bitDepth);
    picture.transparent.blue = TransparentSample(2, c.bitDepth);
  }
  const int bitsPerPixel = StoredChannels(c.colorType) * c.bitDepth;
  // Rounds up to whole bytes: 13 pixels of 1 bit take 2 bytes, of 2 bits 4 and of 4 bits 7.
  const int rowBytes = (kWidth * bitsPerPixel + 7) / 8;
  // The rows must start as zeros, because samples below 16 bits are combined into them with OR.
  // Interlaced cases use the same top-to-bottom row order.
  picture.rows.assign(std::size_t(rowBytes) * kHeight, 0);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = picture.rows.data() + y * rowBytes;
    int bit = 0;  // from the row's first byte's high bit on
    for (int x = 0; x < kWidth; ++x) {
      for (std::uint16_t s : PixelSamples(c, x, y)) {
        // PNG stores 16-bit samples with the high byte first. At this depth bit is a multiple of
        // 16, so both bytes are whole.
        if (c.bitDepth == 16) {
          row[bit / 8] = std::uint8_t(s >> 8);
          row[bit / 8 + 1] = std::uint8_t(s);
        } else {
          // The first sample goes to the high bits: at depth 2 the second pixel has bit 2 and is
          // shifted by 8 - 2 - 2 = 4. A sample never has more bits than the depth, so it cannot
          // spill into its neighbour.
          row[bit / 8] |= std::uint8_t(s << (8 - c.bitDepth - bit % 8));
        }
        bit += c.bitDepth;
      }
    }
  }
  return picture;
}

// A sample at the picture's depth as 8 bits: small depths are scaled up, 16 bits cut to the
// high byte.
std::uint8_t To8Bits(std::uint16_t s, int bitDepth) {
  // The factors are 255 divided by the largest sample, so full intensity stays full: 3 x 85 and 15
  // x 17 are both 255. At 16 bits 0xABCD becomes 0xAB.
  switch (bitDepth) {
    case 1:
      return std::uint8_t(s * 255);
    case 2:
      return std::uint8_t(s * 85);
    case 4:
      return std::uint8_t(s * 17);
    case 16:
      return std::uint8_t(s >> 8);
    default:
      return std::uint8_t(s);
  }
}

// The bytes the decoder should give for pixel (x, y): blue, green, red, then alpha; or grey,
// then alpha.
Bytes DecodedPixel(const PngCase& c, int x, int y) {
  const std::vector<std::uint16_t> s = PixelSamples(c, x, y);
  // The samples themselves decide, not MadeTransparent, so a pixel that matches by chance is
  // expected to be transparent too.
  bool transparent = c.transparency && c.colorType != kPalette;
  for (std::size_t ch = 0; ch < s.size(); ++ch) {
    // Compared at full depth, before the cut to 8 bits: 16-bit samples that differ just in the low
    // byte must not count as a match. Every channel has to match.
    transparent = transparent && s[ch] == TransparentSample(int(ch), c.bitDepth);
  }
  const std::uint8_t transparentAlpha = transparent ? 0 : 255;
  switch (c.colorType) {
    case kGrey: {
      const std::uint8_t grey = To8Bits(s[0], c.bitDepth);
      if (!c.transparency) return {grey};
      return {grey, transparentAlpha};
    }
    case kGreyAlpha:
      return {To8Bits(s[0], c.bitDepth), To8Bits(s[1], c.bitDepth)};
    case kPalette: {
      const png_color color = PaletteColor(s[0]);
      if (!c.transparency) return {color.blue, color.green, color.red};
      // The last palette entry has no alpha of its own and is opaque. At 8 bits that is index 199.
      const std::uint8_t alpha = s[0] < PaletteAlphaCount(c.bitDepth) ? PaletteAlpha(s[0]) : 255;
      return {color.blue, color.green, color.red, alpha};
    }
    case kRgb: {
      Bytes bgr = {To8Bits(s[2], c.bitDepth), To8Bits(s[1], c.bitDepth), To8Bits(s[0], c.bitDepth)};
      if (c.transparency) bgr.push_back(transparentAlpha);
      return bgr;
    }
    default:
      return {To8Bits(s[2], c.bitDepth), To8Bits(s[1], c.bitDepth), To8Bits(s[0], c.bitDepth),
              To8Bits(s[3], c.bitDepth)};
  }
}

// No padding is added, so the length equals the expected pitch.
Bytes DecodedRow(const PngCase& c, int y) {
  Bytes row;
  for (int x = 0; x < kWidth; ++x) {
    const Bytes pixel = DecodedPixel(c, x, y);
    row.insert(row.end(), pixel.begin(), pixel.end());
  }
  return row;
}

class PngDecodeTest : public DecoderTest {
 protected:
  // Decodes the picture made for the case and checks size, pitch, layout and every pixel.
  void ExpectDecodes(const PngCase& c, const Bytes& file, std::int32_t start = 0) {
    GraphImage image{};
    ASSERT_EQ(Decode(DecodePng, file, &image, start), 0);
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    EXPECT_EQ(image.pitch, kWidth * c.layout.bytesPerPixel);
    ExpectLayout(image.format, c.layout);
    if (c.greyPalette) ExpectGreyPalette(image.format);
    for (int y = 0; y < kHeight; ++y) {
      EXPECT_EQ(ImageRow(image, y, image.pitch), DecodedRow(c, y)) << "row " << y;
    }
  }
};

class PngCaseTest : public PngDecodeTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(PngCaseTest, GivesLayoutSizesAndPixels) {
  const Bytes file = EncodePng(MakePicture(GetParam()));
  ASSERT_FALSE(file.empty());
  ExpectDecodes(GetParam(), file);
}

INSTANTIATE_TEST_SUITE_P(ColorTypes, PngCaseTest, ::testing::ValuesIn(kPngCases),
                         [](const ::testing::TestParamInfo<PngCase>& info) {
                           return std::string(info.param.name);
                         });

// The table must keep an entry of this name, since the search result is dereferenced directly.
const PngCase& Rgba8Case() {
  return *std::find_if(std::begin(kPngCases), std::end(kPngCases),
                       [](const PngCase& c) { return std::string(c.name) == "Rgba8"; });
}

TEST_F(PngDecodeTest, ReadsFromTheStreamsPosition) {
  Bytes file = {'j', 'u', 'n', 'k', '!'};
  const Bytes png = EncodePng(MakePicture(Rgba8Case()));
  file.insert(file.end(), png.begin(), png.end());
  ExpectDecodes(Rgba8Case(), file, 5);
  // From position 0 the junk comes first, and the decoder may not skip it to reach the signature.
  ExpectRefused(DecodePng, file);
}

TEST_F(PngDecodeTest, ChainAcceptsItAsPng) {
  const Bytes file = EncodePng(MakePicture(Rgba8Case()));
  GraphImage image{};
  int acceptedBy = -1;
  ASSERT_EQ(Decode(nullptr, file, &image, 0, &acceptedBy), 0);
  // PNG pictures are reported as 2, JPEG ones as 1 in the JPEG tests.
  EXPECT_EQ(acceptedBy, 2);
  ExpectLayout(image.format, kArgb32Fields);
  EXPECT_EQ(ImageRow(image, kHeight - 1, kWidth * 4), DecodedRow(Rgba8Case(), kHeight - 1));
}

// Cut inside the signature, the header, the image data and the end chunk.
TEST_F(PngDecodeTest, RefusesTruncatedFiles) {
  const Bytes file = EncodePng(MakePicture(Rgba8Case()));
  // Keeps the subtractions below from wrapping and the fixed cuts well inside the file.
  ASSERT_GT(file.size(), 100u);
  // The signature ends at 8 and the header chunk at 8 + 25 = 33, so those two cuts fall on
  // boundaries and 5 and 20 inside. The end chunk is 12 bytes long: one cut removes it whole, the
  // last one takes a single byte of its CRC.
  const std::size_t cuts[] = {
      0, 5, 8, 20, 33, 50, file.size() / 2, file.size() - 12, file.size() - 1};
  for (std::size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    ExpectRefused(DecodePng, Bytes(file.begin(), file.begin() + std::ptrdiff_t(cut)));
  }
}

TEST_F(PngDecodeTest, RefusesOtherData) {
  JpegPicture jpeg;
  jpeg.width = 8;
  jpeg.height = 8;
  jpeg.components = 1;
  jpeg.pixels.assign(64, 128);
  Bytes badCrc = EncodePng(MakePicture(Rgba8Case()));
  // The CRC starts after the 8-byte signature, 8 bytes of length and type and 13 bytes of data, at
  // offset 29.
  badCrc[29] ^= 1;  // the header chunk's CRC
  Bytes badSignature = EncodePng(MakePicture(Rgba8Case()));
  badSignature[1] = 'p';
  const Bytes notPictures[] = {
      EncodeJpeg(jpeg), {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Bytes(64, 0), badSignature,
      badCrc,
  };
  for (const Bytes& bytes : notPictures) {
    SCOPED_TRACE(::testing::PrintToString(Bytes(bytes.begin(), bytes.begin() + 4)));
    ASSERT_FALSE(bytes.empty());
    ExpectRefused(DecodePng, bytes);
  }
}

// A header whose rows would take 2^31 bytes or more is refused before any block is allocated.
TEST_F(PngDecodeTest, RefusesPicturesOf2GbBeforeAllocating) {
  // The three sizes all come to 2,148,000,000 bytes, just above 2,147,483,648, with four, three
  // and one byte per pixel. The width of 1,000,000 equals libpng's default limit for a side and
  // does not exceed it.
  struct Size {
    std::uint32_t width, height;
    std::uint8_t colorType;
  };
  // 4,000,000 x 537 = 2,148,000,000 bytes; 3,000,000 x 716 = 2,148,000,000 bytes.
  const Size sizes[] = {{1000000, 537, kRgba}, {1000000, 716, kRgb}, {1000000, 2148, kGrey}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    Bytes header;
    AppendBigEndian32(&header, size.width);
    AppendBigEndian32(&header, size.height);
    // Depth 8, the colour type, then compression, filter and no interlacing complete the 13 bytes
    // of the header.
    header.insert(header.end(), {8, size.colorType, 0, 0, 0});
    Bytes file = kPngSignature;
    // The 16 zero bytes are no valid zlib stream, so reading the image data would fail as well.
    // The check that nothing was allocated is what ties the refusal to the header.
    for (const Bytes& chunk :
         {PngChunk("IHDR", header), PngChunk("IDAT", Bytes(16, 0)), PngChunk("IEND", {})}) {
      file.insert(file.end(), chunk.begin(), chunk.end());
    }
    ExpectRefusedWithoutAllocating(DecodePng, file);
  }
}

}  // namespace
