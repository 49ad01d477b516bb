/*
 * Checks how a rectangle of pixels moves between 8-, 16-, 24- and 32-bit layouts: plain copies,
 * conversion, mirroring, colour keys, separate alpha pictures and refused requests. Picture owns
 * the bytes, Request describes a transfer of the whole source, and a test then changes the fields
 * it is about. ExpectOne sends single pixels through both PixelTransfer and PixelTransferGeneric,
 * while the last test compares the two on random pictures for every listed fast path. Requests
 * hold raw pointers into the pictures and their layouts, so both must outlive the call.
 */
#include "image/pixel_transfer.h"

#include <gtest/gtest.h>

#include "color_formats.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Index 5 gets the known colour 0x123456, which the palette cases below expect to see after
// conversion.
ColorFormat Palette8() {
  ColorFormat f{};
  ColorFormatPalette8(&f);
  const std::uint8_t entry5[4] = {0x56, 0x34, 0x12, 0};  // blue, green, red
  std::memcpy(f.PaletteEntries[5], entry5, 4);
  return f;
}

// The tests count on entry n being grey n: index 0x9C is expected as 19, 39, 19 in 5:6:5, the top
// bits of 0x9C.
ColorFormat Grey8() {
  ColorFormat f{};
  ColorFormatGrey8(&f);
  return f;
}

ColorFormat Rgb24() {
  ColorFormat f{};
  ColorFormatRGB24(&f);
  return f;
}

const ColorFormat kPalette8 = Palette8();
const ColorFormat kGrey8 = Grey8();
const ColorFormat kRgb24 = Rgb24();
// The last mask is alpha: here all eight bits are alpha and there is no colour channel.
const ColorFormat kA8 = Masks(8, 0, 0, 0, 0xFF);
// Red, green and blue share the low byte, and the high byte belongs to no channel.
const ColorFormat kGrey16 = Masks(16, 0xFF, 0xFF, 0xFF, 0);

// A picture whose rows carry 3 bytes of padding, filled with `fill`.
struct Picture {
  // The odd padding keeps the pitch from being a multiple of the pixel size at 16 and 32 bits: two
  // 32-bit pixels give a pitch of 11. The known fill makes a stray write visible in the padding
  // and around the rectangle.
  Picture(const ColorFormat& f, int w, int h, std::uint8_t fill = 0xCD)
      : format(&f),
        width(w),
        height(h),
        pitch(w * f.BytesPerPixel + 3),
        bytes(static_cast<std::size_t>(pitch) * h, fill) {}

  std::uint8_t* At(int x, int y) { return bytes.data() + y * pitch + x * format->BytesPerPixel; }
  // Puts the pixel together with its lowest byte first, whatever its size: bytes 56 34 12 read as
  // 0x123456.
  std::uint32_t Get(int x, int y) {
    std::uint32_t v = 0;
    for (int i = 0; i < format->BytesPerPixel; ++i) v |= std::uint32_t{At(x, y)[i]} << (8 * i);
    return v;
  }
  // The reverse of Get; bits of v above the pixel's size are dropped.
  void Set(int x, int y, std::uint32_t v) {
    for (int i = 0; i < format->BytesPerPixel; ++i)
      At(x, y)[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  // The padding is randomised too, so whole buffers can be compared afterwards.
  void Randomise(std::mt19937& rng) {
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  }

  // Held by pointer, not copied, so the layout must outlive the picture.
  const ColorFormat* format;
  // pitch has to stay declared before bytes, whose size is computed from it during construction.
  int width, height, pitch;
  std::vector<std::uint8_t> bytes;
};

// Everything not set here stays zero: no mirroring, no key, no alpha picture, no mode words. The
// right and bottom edges of srcRect are exclusive, so the whole source is taken.
PixelTransferRequest Request(Picture& dest, Picture& src, int destX = 0, int destY = 0) {
  PixelTransferRequest r{};
  r.destPixels = dest.bytes.data();
  r.destPitch = dest.pitch;
  r.destFormat = dest.format;
  r.srcPixels = src.bytes.data();
  r.srcPitch = src.pitch;
  r.srcFormat = src.format;
  r.destX = destX;
  r.destY = destY;
  r.srcRect = {0, 0, src.width, src.height};
  return r;
}

// The alpha picture has no rectangle of its own; it is read at the source pixel's coordinates.
void WithAlphaPicture(PixelTransferRequest* r, Picture& alpha) {
  r->alphaPixels = alpha.bytes.data();
  r->alphaPitch = alpha.pitch;
  r->alphaFormat = alpha.format;
}

// The full-scale widening rule for one channel.
std::uint32_t Widen(std::uint32_t v, int from, int to) {
  // Shifts the value up and fills the new low bits in proportion, rounding down. From 5 bits to 8,
  // 1 gives 8 + 7 / 31 = 8 and 31 gives 248 + 7 = 255. From 1 bit to 8, 1 gives 128 + 127 = 255.
  const int k = to - from;
  return (v << k) + v * ((1u << k) - 1) / ((1u << from) - 1);
}

// One source pixel through a transfer; both loops must agree.
struct One {
  const ColorFormat* src;
  std::uint32_t pixel;
  const ColorFormat* dest;
  std::uint32_t expected;
  // The defaults describe a plain transfer, so a table row may stop after the expected pixel.
  // Longer rows continue in this order: alpha layout, alpha pixel, key on, key, alpha only.
  const ColorFormat* alpha = nullptr;
  std::uint32_t alphaPixel = 0;
  int colorKeyOn = 0;
  std::uint32_t colorKey = 0;
  int alphaOnly = 0;
  int redIsAlpha = 0;
};

void ExpectOne(const One& c, const char* name) {
  SCOPED_TRACE(name);
  Picture src(*c.src, 1, 1);
  src.Set(0, 0, c.pixel);
  // Picture needs a layout even when the case has no alpha picture; the grey stand-by is then
  // never attached to the request.
  Picture alpha(c.alpha ? *c.alpha : kGrey8, 1, 1);
  alpha.Set(0, 0, c.alphaPixel);
  for (auto transfer : {PixelTransfer, PixelTransferGeneric}) {
    // A new destination for each loop, so the first loop's result cannot hide a pixel the second
    // one failed to write.
    Picture dest(*c.dest, 1, 1);
    PixelTransferRequest r = Request(dest, src);
    if (c.alpha) WithAlphaPicture(&r, alpha);
    r.colorKeyOn = c.colorKeyOn;
    r.colorKey = c.colorKey;
    r.alphaOnly = c.alphaOnly;
    r.redIsAlpha = c.redIsAlpha;
    // A failed assertion leaves only this function; the caller still goes on to its next case.
    ASSERT_EQ(transfer(&r), 0);
    EXPECT_EQ(dest.Get(0, 0), c.expected)
        << std::hex << "0x" << c.pixel << (transfer == PixelTransfer ? "" : " (generic)");
  }
}

TEST(PixelTransferCopy, IdenticalLayoutsCopyTheRectangleByteForByte) {
  const ColorFormat* formats[] = {&kPalette8, &kRgb565, &kRgb24, &kXrgb8888, &kArgb8888};
  std::mt19937 rng(7);
  for (const ColorFormat* f : formats) {
    for (int mirror = 0; mirror < 2; ++mirror) {
      SCOPED_TRACE(testing::Message() << f->ColorBitDepth << " bits, mirror " << mirror);
      Picture src(*f, 7, 5);
      src.Randomise(rng);
      Picture dest(*f, 9, 6);
      // Copied before the transfer, so everything outside the rectangle, padding included, is
      // expected to keep its fill.
      Picture expected = dest;
      const int bpp = f->BytesPerPixel;
      // Rectangle (1, 1)-(6, 4) to (2, 1): each destination pixel is a source pixel's bytes.
      for (int y = 0; y < 3; ++y) {
        // The source columns are 1 to 5, as the right edge 6 is exclusive. Mirrored, x = 0 to 4
        // reads them as 5 down to 1.
        for (int x = 0; x < 5; ++x) {
          const int sx = 1 + (mirror ? 4 - x : x);
          std::memcpy(expected.At(2 + x, 1 + y), src.At(sx, 1 + y), bpp);
        }
      }
      PixelTransferRequest r = Request(dest, src, 2, 1);
      r.srcRect = {1, 1, 6, 4};
      r.mirror = mirror;
      ASSERT_EQ(PixelTransfer(&r), 0);
      EXPECT_EQ(dest.bytes, expected.bytes);
      // The first destination pixel of a row is the last source pixel of that row.
      EXPECT_EQ(dest.Get(2, 1), src.Get(mirror ? 5 : 1, 1));
    }
  }
}

TEST(PixelTransferConvert, ChannelByChannel) {
  // Narrowing keeps the top bits: 0x12, 0x34, 0x56 become 2, 6, 10 at five bits each. Widening
  // follows Widen: in 3:3:2, 0x24 is red 1 and green 1, giving 4 + 3 / 7 = 4 at five bits and 8 +
  // 7 / 7 = 9 at six. In 16- and 32-bit destinations, bits that belong to no channel come out set.
  const One cases[] = {
      {&kRgb24, 0xFFFFFF, &kRgb565, 0xFFFF},
      {&kRgb565, 0xF800, &kXrgb8888, 0xFFFF0000},  // 31 << 3 + 31 * 7 / 31; spare bits set
      {&kRgb565, 0x0800, &kXrgb8888, 0xFF080000},  // 1 << 3 + 7 / 31
      {&kRgb565, 0xF800, &kRgb24, 0xFF0000},       // no spare bits at 24 bits
      {&kRgb24, 0x123456, &kXrgb1555, 0x8000 | (2u << 10) | (6u << 5) | 10u},
      {&kArgb1555, 0x801F, &kArgb8888, 0xFF0000FF},
      {&kArgb8888, 0x80FF8040, &kArgb4444, 0x8F84},
      {&kArgb8888, 0x80FF8040, &kRgb565, 0xF800 | (32u << 5) | 8u},  // alpha dropped
      {&kXrgb8888, 0x00123456, &kArgb8888, 0xFF123456},              // no source alpha: all set
      {&kRgb24, 0x123456, &kArgb8888, 0xFF123456},
      {&kRgb24, 0x123456, &kArgb4444, 0xF135},
      {&kXrgb8888, 0xAA123456, &kRgb24, 0x123456},
      {&kGrey16, 0xAB40, &kXrgb8888, 0xFF404040},  // the spare byte is not a channel
      // 8-bit direct colour: 3 bits to 5, 3 to 6, 2 to 5.
      {&kRgb332, 0xFF, &kRgb565, 0xFFFF},
      {&kRgb332, 0x24, &kRgb565, (4u << 11) | (9u << 5)},
      {&kA8, 0xC3, &kArgb4444, 0xC000},  // absent colour channels give 0
      // 8-bit palette pictures go through their entries.
      {&kPalette8, 5, &kXrgb8888, 0xFF123456},
      {&kGrey8, 0x9C, &kRgb565, (19u << 11) | (39u << 5) | 19u},
  };
  for (const One& c : cases) ExpectOne(c, "convert");
}

TEST(PixelTransferConvert, WideningMapsFullScaleToFullScale) {
  // Every 16-bit pixel into 8 bits per channel (blue at 0, green at 8, red at 16, alpha at 24).
  struct Case {
    const ColorFormat* src;
    const ColorFormat* dest;
    int bits[4];  // source widths from the low bits up: blue, green, red, alpha
  } const cases[] = {
      {&kRgb565, &kRgb24, {5, 6, 5, 0}},
      {&kArgb4444, &kArgb8888, {4, 4, 4, 4}},
      {&kArgb1555, &kArgb8888, {5, 5, 5, 1}},
  };
  for (const Case& c : cases) {
    // 256 by 256 pixels hold each 16-bit value once: 0x1234 sits in column 0x34 of row 0x12.
    Picture src(*c.src, 256, 256);
    for (int i = 0; i < 65536; ++i) src.Set(i % 256, i / 256, static_cast<std::uint32_t>(i));
    Picture dest(*c.dest, 256, 256);
    PixelTransferRequest r = Request(dest, src);
    ASSERT_EQ(PixelTransfer(&r), 0);
    for (std::uint32_t v = 0; v < 65536; ++v) {
      std::uint32_t expected = 0;
      // The step adds the current channel's width before moving to the next, so 5:6:5 is read at
      // shifts 0, 5 and 11. It also runs after the continue below, where the width is 0.
      for (int n = 0, shift = 0; n < 4; shift += c.bits[n], ++n) {
        if (c.bits[n] == 0) continue;
        // The destination channels are whole bytes, so channel n lands at bit 8 * n.
        expected |= Widen((v >> shift) & ((1u << c.bits[n]) - 1), c.bits[n], 8) << (8 * n);
      }
      ASSERT_EQ(dest.Get(v % 256, v / 256), expected) << std::hex << "source 0x" << v;
    }
  }
}

TEST(PixelTransferColorKey, DroppedWhenAlphaIsDecidedElsewhere) {
  // Each transfer gives the same bytes with and without the key, though the source holds the
  // key's colour (0xFF00FF) where the key would otherwise clear alpha.
  struct Case {
    const char* name;
    const ColorFormat* src;
    std::uint32_t pixel;
    const ColorFormat* dest;
    bool alphaPicture;
    int redIsAlpha;
  } const cases[] = {
      {"destination without alpha", &kXrgb8888, 0x5AFF00FF, &kXrgb8888, false, 0},
      {"source alpha", &kArgb8888, 0x80FF00FF, &kArgb4444, false, 0},
      {"separate alpha picture", &kRgb24, 0xFF00FF, &kArgb8888, true, 0},
      {"red is alpha", &kRgb24, 0xFF00FF, &kArgb8888, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture src(*c.src, 2, 1);
    src.Set(0, 0, c.pixel);
    src.Set(1, 0, 0x123456);
    Picture alpha(kGrey8, 2, 1);
    // The second alpha pixel keeps its fill. Its value does not matter, since both runs read the
    // same picture.
    alpha.Set(0, 0, 0x77);
    Picture keyed(*c.dest, 2, 1), plain(*c.dest, 2, 1);
    for (Picture* dest : {&keyed, &plain}) {
      PixelTransferRequest r = Request(*dest, src);
      if (c.alphaPicture) WithAlphaPicture(&r, alpha);
      r.redIsAlpha = c.redIsAlpha;
      // Only the first run has the key switched on; the key's colour is set in both, so the switch
      // is the sole difference.
      r.colorKeyOn = dest == &keyed;
      r.colorKey = 0xFF00FF;
      ASSERT_EQ(PixelTransfer(&r), 0);
    }
    EXPECT_EQ(keyed.bytes, plain.bytes);
  }
  // The first case kept its spare byte: a straight copy.
  Picture src(kXrgb8888, 1, 1), dest(kXrgb8888, 1, 1);
  src.Set(0, 0, 0x5AFF00FF);
  PixelTransferRequest r = Request(dest, src);
  r.colorKeyOn = 1;
  r.colorKey = 0xFF00FF;
  ASSERT_EQ(PixelTransfer(&r), 0);
  // A converting pass would have set the spare byte to 0xFF; 0x5A surviving shows that the key did
  // not force one.
  EXPECT_EQ(dest.Get(0, 0), 0x5AFF00FFu);
}

// The source's spare bits take no part in the comparison: 0x00FF00FF and 0x7FFF00FF both match the
// key and come out with alpha 0. Any other colour gets full alpha, whatever its spare bits held.
TEST(PixelTransferColorKey, SameColoursCopyWithAlphaClearedOrSet) {
  struct Case {
    const ColorFormat* src;
    const ColorFormat* dest;
    std::uint32_t key;
    std::uint32_t row[4], expected[4];
  } const cases[] = {
      {&kXrgb8888,
       &kArgb8888,
       0xFF00FF,
       {0x00FF00FF, 0x7FFF00FF, 0x00FF00FE, 0x12345678},
       {0x00FF00FF, 0x00FF00FF, 0xFFFF00FE, 0xFF345678}},
      // The key is compared packed: 0xFB04FF and 0xF800F8 are both 0x7C1F in 5:5:5.
      {&kXrgb1555,
       &kArgb1555,
       0xFB04FF,
       {0x7C1F, 0xFC1F, 0x001F, 0x7C1E},
       {0x7C1F, 0x7C1F, 0x801F, 0xFC1E}},
      {&kXrgb1555,
       &kArgb1555,
       0xF800F8,
       {0x7C1F, 0xFC1F, 0x001F, 0x7C1E},
       {0x7C1F, 0x7C1F, 0x801F, 0xFC1E}},
  };
  for (const Case& c : cases) {
    for (int mirror = 0; mirror < 2; ++mirror) {
      SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " mirror " << mirror);
      Picture src(*c.src, 4, 1);
      for (int x = 0; x < 4; ++x) src.Set(x, 0, c.row[x]);
      Picture dest(*c.dest, 4, 1);
      PixelTransferRequest r = Request(dest, src);
      r.colorKeyOn = 1;
      r.colorKey = c.key;
      r.mirror = mirror;
      ASSERT_EQ(PixelTransfer(&r), 0);
      // Mirrored, the source pixel x is found at 3 - x.
      for (int x = 0; x < 4; ++x) EXPECT_EQ(dest.Get(mirror ? 3 - x : x, 0), c.expected[x]);
    }
  }
}

TEST(PixelTransferColorKey, ConvertedColourMeetsTheKeyInTheDestinationLayout) {
  // When the colour bits have to change, the pixel is converted first and then compared with the
  // key packed the same way. Narrowing therefore lets near colours match, while 0xE0 becomes 14
  // and stays distinct from 15. In the alpha-only rows the colour is written as 0 but still
  // decides the match.
  const One cases[] = {
      // (0xF3, 0x0C, 0xFA) becomes (15, 0, 15), the key's 4-bit colour.
      {&kRgb24, 0xF30CFA, &kArgb4444, 0x0F0F, nullptr, 0, 1, 0xFF00FF},
      {&kRgb24, 0xE000FF, &kArgb4444, 0xFE0F, nullptr, 0, 1, 0xFF00FF},
      // 5:6:5 (31, 0, 31) widens to (255, 0, 255): equal to 0xFF00FF, not to 0xF800F8.
      {&kRgb565, 0xF81F, &kArgb8888, 0x00FF00FF, nullptr, 0, 1, 0xFF00FF},
      {&kRgb565, 0xF81F, &kArgb8888, 0xFFFF00FF, nullptr, 0, 1, 0xF800F8},
      {&kPalette8, 5, &kArgb8888, 0x00123456, nullptr, 0, 1, 0x123456},
      // A pure alpha picture of the key.
      {&kRgb24, 0xFF00FF, &kArgb8888, 0x00000000, nullptr, 0, 1, 0xFF00FF, 1},
      {&kRgb24, 0xFF01FF, &kArgb8888, 0xFF000000, nullptr, 0, 1, 0xFF00FF, 1},
  };
  for (const One& c : cases) ExpectOne(c, "keyed conversion");
}

TEST(PixelTransferAlphaPicture, RedChannelBecomesAlphaOnlyForAlphaLessSources) {
  // The alpha picture's red goes through the usual width change: 0x77 becomes 7 at four bits, and
  // red 1 of 5:6:5 becomes 8 at eight. An alpha picture with its own alpha channel still supplies
  // red: 0x00AB0000 gives 0xAB although its alpha is 0.
  const One cases[] = {
      {&kRgb24, 0x123456, &kArgb8888, 0x77123456, &kGrey8, 0x77},
      {&kRgb24, 0x123456, &kArgb4444, 0x7135, &kGrey8, 0x77},
      {&kRgb24, 0x123456, &kArgb8888, 0x08123456, &kRgb565, 0x0800},  // red 1 of 5 bits
      {&kRgb24, 0x123456, &kArgb8888, 0x12123456, &kPalette8, 5},     // entry 5's red
      {&kRgb24, 0x123456, &kArgb8888, 0xAB123456, &kArgb8888, 0x00AB0000},
      // Ignored: the source has alpha, or the destination has none.
      {&kArgb8888, 0x80123456, &kArgb4444, 0x8135, &kGrey8, 0x77},
      {&kRgb24, 0x123456, &kRgb565, (2u << 11) | (13u << 5) | 10u, &kGrey8, 0x77},
      // Not a straight copy either: the spare bits are set.
      {&kXrgb8888, 0x00123456, &kXrgb8888, 0xFF123456, &kGrey8, 0x77},
  };
  for (const One& c : cases) ExpectOne(c, "alpha picture");
}

TEST(PixelTransferAlphaPicture, FollowsTheSourcePixelWhenMirrored) {
  Picture src(kRgb24, 5, 2), alpha(kGrey8, 5, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Colour and alpha both carry the number x + 10 * y, so a result pixel shows whether the two
      // were read from the same place.
      src.Set(x, y, 0x010101u * static_cast<std::uint32_t>(x + 10 * y));
      alpha.Set(x, y, static_cast<std::uint32_t>(0x80 + x + 10 * y));
    }
  }
  Picture dest(kArgb8888, 4, 1);
  PixelTransferRequest r = Request(dest, src);
  WithAlphaPicture(&r, alpha);
  // Columns 1 to 4 of row 1. The rectangle starts away from the corner, so an alpha picture read
  // from its own origin would be caught.
  r.srcRect = {1, 1, 5, 2};
  r.mirror = 1;
  ASSERT_EQ(PixelTransfer(&r), 0);
  for (int x = 0; x < 4; ++x) {
    const std::uint32_t n = static_cast<std::uint32_t>(4 - x + 10);  // source (4 - x, 1)
    // For x = 0, n is 14: the expected pixel is 0x8E0E0E0E.
    EXPECT_EQ(dest.Get(x, 0), ((0x80 + n) << 24) | 0x010101u * n) << x;
  }
}

TEST(PixelTransferModes, RedAsAlphaAndPureAlpha) {
  // Red serves as colour and as alpha: 0x9C is 9 in all four 4-bit channels.
  One red{&kGrey8, 0x9C, &kArgb4444, 0x9999};
  red.redIsAlpha = 1;
  // Red replaces even an alpha the source already has: 0x11 gives way to 0xFF.
  One redOverSourceAlpha{&kArgb8888, 0x11FF0000, &kArgb8888, 0xFFFF0000};
  redOverSourceAlpha.redIsAlpha = 1;
  // With alphaOnly, a 24-bit source can go into an 8-bit alpha layout; plain colour from such
  // depths is refused by an 8-bit palette destination further down.
  One redIntoA8{&kRgb24, 0xC01020, &kA8, 0xC0};
  redIntoA8.redIsAlpha = 1;
  redIntoA8.alphaOnly = 1;
  // Red 1 of 5 bits widens to 8, and the colour channels are written as 0.
  One redOnly565{&kRgb565, 0x0800, &kArgb8888, 0x08000000};
  redOnly565.redIsAlpha = 1;
  redOnly565.alphaOnly = 1;
  One pictureOnly{&kRgb24, 0x123456, &kArgb8888, 0x80000000, &kGrey8, 0x80};
  pictureOnly.alphaOnly = 1;
  One sourceAlphaIntoA8{&kArgb8888, 0xAB123456, &kA8, 0xAB};
  sourceAlphaIntoA8.alphaOnly = 1;
  // The destination has no alpha and no spare bits, so nothing is left to write but 0.
  One noAlphaBits{&kArgb8888, 0xAB123456, &kRgb565, 0};
  noAlphaBits.alphaOnly = 1;
  // The colour is 0 as well, but the spare bit is still set.
  One spareStays{&kArgb8888, 0xAB123456, &kXrgb1555, 0x8000};
  spareStays.alphaOnly = 1;
  // Into an 8-bit destination red-as-alpha alone still copies the index.
  One index{&kPalette8, 5, &kA8, 5};
  index.redIsAlpha = 1;
  for (const One& c : {red, redOverSourceAlpha, redIntoA8, redOnly565, pictureOnly,
                       sourceAlphaIntoA8, noAlphaBits, spareStays, index})
    ExpectOne(c, "mode words");
}

TEST(PixelTransferEightBit, IndicesCopyUnchangedOtherDepthsAreRefused) {
  // The same layout with every entry black. Index 5 must arrive as 5, which shows that no colour
  // matching takes place between two 8-bit pictures.
  ColorFormat otherPalette = kGrey8;
  std::memset(otherPalette.PaletteEntries, 0, sizeof otherPalette.PaletteEntries);
  One cases[] = {
      {&kPalette8, 5, &otherPalette, 5},
      {&kGrey8, 0x9C, &kRgb332, 0x9C},
      {&kRgb332, 0x9C, &kA8, 0x9C, nullptr, 0, 1, 0x000000},  // no key on 8-bit destinations
  };
  for (const One& c : cases) ExpectOne(c, "8-bit");

  // With no mode words set, a deeper source has no index to give: the call returns -1 and leaves
  // the destination as it was.
  for (const ColorFormat* f : {&kRgb565, &kRgb24, &kArgb8888}) {
    Picture src(*f, 2, 2), dest(kPalette8, 2, 2);
    const std::vector<std::uint8_t> before = dest.bytes;
    PixelTransferRequest r = Request(dest, src);
    EXPECT_EQ(PixelTransfer(&r), -1) << f->ColorBitDepth;
    EXPECT_EQ(dest.bytes, before);
  }
}

TEST(PixelTransferRefuses, BadRequestsWriteNothing) {
  // Three layouts, each made wrong by one field: a depth of 12, a 16-bit layout that claims 4
  // bytes per pixel, and an alpha channel that would end at bit 36.
  ColorFormat depth12 = kRgb565;
  depth12.ColorBitDepth = 12;
  ColorFormat bytesDisagree = kRgb565;
  bytesDisagree.BytesPerPixel = 4;
  ColorFormat past32 = kArgb8888;
  past32.AlphaShift = 28;  // 8 bits from bit 28
  using Mutation = void (*)(PixelTransferRequest*);
  // Each case breaks one thing in an otherwise valid request. The lambdas capture nothing, which
  // is what lets them convert to plain function pointers.
  struct Case {
    const char* name;
    Mutation change;
  } const cases[] = {
      {"zero width", [](PixelTransferRequest* r) { r->srcRect.right = r->srcRect.left; }},
      {"zero height", [](PixelTransferRequest* r) { r->srcRect.bottom = r->srcRect.top; }},
      {"inverted",
       [](PixelTransferRequest* r) {
         r->srcRect = {2, 0, 1, 2};
       }},
      {"left of the source", [](PixelTransferRequest* r) { r->srcRect.left = -1; }},
      {"above the source", [](PixelTransferRequest* r) { r->srcRect.top = -1; }},
      {"left of the destination", [](PixelTransferRequest* r) { r->destX = -1; }},
      {"above the destination", [](PixelTransferRequest* r) { r->destY = -1; }},
      {"no destination", [](PixelTransferRequest* r) { r->destPixels = nullptr; }},
      {"no source", [](PixelTransferRequest* r) { r->srcPixels = nullptr; }},
      {"no layout", [](PixelTransferRequest* r) { r->srcFormat = nullptr; }},
      {"alpha picture without layout",
       [](PixelTransferRequest* r) { r->alphaPixels = r->srcPixels; }},
  };
  std::mt19937 rng(3);
  Picture src(kArgb8888, 2, 2);
  src.Randomise(rng);
  for (const Case& c : cases) {
    Picture dest(kArgb8888, 2, 2);
    PixelTransferRequest r = Request(dest, src);
    c.change(&r);
    EXPECT_EQ(PixelTransfer(&r), -1) << c.name;
    // A newly made picture is all fill, so equality means that not one byte was written.
    EXPECT_EQ(dest.bytes, Picture(kArgb8888, 2, 2).bytes) << c.name;
  }
  EXPECT_EQ(PixelTransfer(nullptr), -1);
  // Each bad layout is tried as source and then as destination.
  for (const ColorFormat* bad : {&depth12, &bytesDisagree, &past32}) {
    Picture dest(kArgb8888, 2, 2);
    PixelTransferRequest r = Request(dest, src);
    r.srcFormat = bad;
    EXPECT_EQ(PixelTransfer(&r), -1);
    // The good source layout has to be put back, or the second refusal would say nothing about the
    // destination.
    r.srcFormat = src.format;
    r.destFormat = bad;
    EXPECT_EQ(PixelTransfer(&r), -1);
    EXPECT_EQ(dest.bytes, Picture(kArgb8888, 2, 2).bytes);
  }
}

TEST(PixelTransferFastPaths, GiveTheGenericLoopsPixels) {
  int count = 0;
  const PixelFastPath* paths = PixelFastPaths(&count);
  // With an empty table the loop below would pass without testing anything.
  ASSERT_GT(count, 0);
  std::mt19937 rng(11);
  for (int i = 0; i < count; ++i) {
    const PixelFastPath& path = paths[i];
    SCOPED_TRACE(path.name);
    const PixelLayout& s = path.src;
    const PixelLayout& d = path.dest;
    // The masks are handed over in the table's own order: red, green, blue, alpha.
    const ColorFormat sf = Masks(s.bytes * 8, s.mask[0], s.mask[1], s.mask[2], s.mask[3]);
    const ColorFormat df = Masks(d.bytes * 8, d.mask[0], d.mask[1], d.mask[2], d.mask[3]);
    // Compares addresses: the lookup must return this very entry, so an earlier one with the same
    // layouts would be noticed. It also ties the PixelTransfer runs below to the path named in the
    // trace.
    ASSERT_EQ(FindPixelFastPath(&sf, &df), &path);
    // With a colour key, black: a stretch of the source is black, so both sides of the key
    // are met (it only counts where the source has no alpha of its own).
    for (int mirror = 0; mirror < 2; ++mirror) {
      for (int keyed = 0; keyed < 2; ++keyed) {
        // 37 is odd, so a loop that handles pixels in groups of two, four or eight has some left
        // over at the end of a row.
        Picture src(sf, 37, 9);
        src.Randomise(rng);
        // Blackens pixels 5 to 16 of row 4, which lies inside the rectangle used below. The fill
        // clears whole bytes, alpha or spare bits included.
        std::fill(src.At(5, 4), src.At(17, 4), std::uint8_t{0});
        Picture fast(df, 40, 8);
        fast.Randomise(rng);
        // Copied after randomising, so both destinations start out identical, including the bytes
        // the transfer must not touch.
        Picture generic = fast;
        for (Picture* dest : {&fast, &generic}) {
          PixelTransferRequest r = Request(*dest, src, 3, 1);
          // Seven rows of 37 pixels go to (3, 1) in a 40 by 8 picture: they reach its right and
          // bottom edges exactly, and the first three columns and first row must stay unchanged.
          r.srcRect = {0, 2, 37, 9};
          r.mirror = mirror;
          r.colorKeyOn = keyed;
          r.colorKey = 0;
          ASSERT_EQ((dest == &fast ? PixelTransfer : PixelTransferGeneric)(&r), 0);
        }
        EXPECT_EQ(fast.bytes, generic.bytes) << "mirror " << mirror << " keyed " << keyed;
      }
    }
  }
}

}  // namespace
