// What the software blitters must give, worked out channel by channel from the blend rules
// themselves, and surfaces with padded rows for the blitter tests. Nothing here calls the
// blitters' own helpers.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "draw2d/blend_mode.h"
#include "draw2d/blitter.h"
#include "image/color_format.h"

namespace blit_reference {

// The red, green and blue channels of a layout whose masks are runs of bits.
struct Channels {
  // Index 0 is red, 1 green and 2 blue, the same order BrightnessByte counts in.
  std::uint32_t mask[3];
  int shift[3];
  std::uint32_t max[3];
  std::uint32_t all;  // the three masks together
};

// Each shift is the number of zero bits below the mask and each max is the mask moved down by it:
// green 0x7E0 gives shift 5 and max 63. An empty mask keeps shift 0 and max 0.
inline Channels ChannelsOf(const ColorFormat& f) {
  Channels ch{};
  const std::uint32_t masks[3] = {f.RedBitMask, f.GreenBitMask, f.BlueBitMask};
  for (int c = 0; c < 3; ++c) {
    ch.mask[c] = masks[c];
    while (masks[c] != 0 && ((masks[c] >> ch.shift[c]) & 1) == 0) ++ch.shift[c];
    ch.max[c] = masks[c] >> ch.shift[c];
    ch.all |= masks[c];
  }
  return ch;
}

inline std::uint32_t Get(const Channels& ch, int c, std::uint32_t p) {
  return (p & ch.mask[c]) >> ch.shift[c];
}

// Weights a value by k/256 and drops the fraction, so a weight of 255 still loses a step: P(255,
// 31) is 7905 >> 8 = 30. That is why full strength has branches of its own below. The product is
// 64 bits wide so that it cannot overflow.
inline std::uint32_t P(std::uint32_t a, std::uint32_t k) {
  return static_cast<std::uint32_t>((std::uint64_t{a} * k) >> 8);
}

// Brightness is laid out as 0xRRGGBB whatever the pixel format: 0x804020 gives 0x80, 0x40 and 0x20
// for c = 0, 1 and 2.
inline std::uint32_t BrightnessByte(std::uint32_t brightness, int c) {
  return (brightness >> (16 - 8 * c)) & 0xFF;
}

// The expected state of one destination pixel.
struct Expected {
  // When false, Meets ignores the other two fields and wants the pixel exactly as it was before.
  bool changes;
  std::uint32_t pixel;
  bool wholePixel;  // else only the red, green and blue bits are compared
};

inline Expected Unchanged() { return {false, 0, false}; }
inline Expected Whole(std::uint32_t p) { return {true, p, true}; }

// A pixel made of f(channel) in each channel.
template <class F>
Expected ByChannel(const Channels& ch, F f) {
  std::uint32_t p = 0;
  // Nothing is masked here, so f must stay within the channel's max or it would spill into a
  // neighbouring channel.
  for (int c = 0; c < 3; ++c) p |= static_cast<std::uint32_t>(f(c)) << ch.shift[c];
  return {true, p, false};
}

struct SourceRule {
  const ColorFormat* format;
  int mode;
  int param;  // L
  std::uint32_t brightness;
  bool alphaPlane;
  bool transparent;
  std::uint32_t key;
  bool scaled;  // a scaled or four-corner member rather than RunGraphBlit
};

// Source pixel s with alpha byte a onto destination pixel d.
inline Expected ExpectSourcePixel(const SourceRule& r, std::uint32_t s, std::uint32_t a,
                                  std::uint32_t d) {
  const ColorFormat& f = *r.format;
  if (f.ColorBitDepth == 8) {
    // At 8 bits the pixel is an index that is copied or skipped; mode, strength, brightness and
    // alpha play no part. Scaled members test for index 0, the others for the key's low byte.
    const bool isKey = r.scaled ? s == 0 : s == (r.key & 0xFF);
    return r.transparent && isKey ? Unchanged() : Whole(s);
  }
  const Channels ch = ChannelsOf(f);
  // The unscaled multiply blend draws key-coloured pixels like any others.
  const bool keyApplies = r.scaled || r.mode != BlendMul;
  // Only colour bits are compared, so in a 1555 layout 0x8000 matches a key of 0.
  if (r.transparent && keyApplies && (s & ch.all) == (r.key & ch.all)) return Unchanged();
  const bool white = (r.brightness & 0xFFFFFF) == 0xFFFFFF;
  const std::uint32_t L = static_cast<std::uint32_t>(r.param);
  // White brightness skips the weighting, which would otherwise turn 31 into 30.
  auto sb = [&](int c) {
    const std::uint32_t v = Get(ch, c, s);
    return white ? v : P(BrightnessByte(r.brightness, c), v);
  };
  auto d_ = [&](int c) { return Get(ch, c, d); };
  // Alpha 0 and 255 are exact; between them the destination moves by a/256 of the difference. The
  // shift of a signed product rounds down: a = 128, source 9 and destination 20 give -1408 >> 8 =
  // -6, so 14.
  auto copyWithAlpha = [&]() {
    if (a == 0) return Unchanged();
    if (a == 255) return white ? Whole(s) : ByChannel(ch, sb);
    return ByChannel(ch, [&](int c) {
      const std::int64_t diff = std::int64_t{sb(c)} - std::int64_t{d_(c)};
      return static_cast<std::uint32_t>(d_(c) + ((a * diff) >> 8));
    });
  };
  auto addOrSub = [&](bool add) {
    if (L == 0) return Unchanged();
    std::uint32_t weight = L;
    if (r.alphaPlane) {
      if (a == 0) return Unchanged();
      // Alpha scales the strength first: a = 128 with L = 200 gives 100. Alpha 255 keeps L whole,
      // where the formula would give 199.
      weight = a == 255 ? L : (a * L) >> 8;
    }
    // Signed 64-bit sums let a subtraction fall below zero and be clamped instead of wrapping
    // round.
    return ByChannel(ch, [&](int c) -> std::uint32_t {
      const std::int64_t x = P(weight, sb(c));
      const std::int64_t v = add ? d_(c) + x : std::int64_t{d_(c)} - x;
      return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, ch.max[c]));
    });
  };

  switch (r.mode) {
    case BlendNone:
      if (r.alphaPlane) return copyWithAlpha();
      return white ? Whole(s) : ByChannel(ch, sb);
    case BlendAlpha:
      if (L == 0) return Unchanged();
      if (r.alphaPlane) {
        if (L == 255) return copyWithAlpha();
        if (a == 0) return Unchanged();
        const std::uint32_t w = (a * L) >> 8;
        // Both products are summed before the one shift, while the branch without an alpha plane
        // truncates each product separately. The two can differ by a step, so they must not be
        // merged.
        return ByChannel(ch, [&](int c) { return (w * sb(c) + (255 - w) * d_(c)) >> 8; });
      }
      if (L == 255 && white) return Whole(s);
      return ByChannel(ch, [&](int c) {
        // The weights add up to 256 at 32 bits but to 255 at other depths. With L = 128, equal
        // values of 200 stay 200 at 32 bits, while equal values of 31 become 15 + 15 = 30 at 16
        // bits.
        const std::uint32_t rest = f.ColorBitDepth == 32 ? 256 - L : 255 - L;
        return P(L, sb(c)) + P(rest, d_(c));
      });
    case BlendAdd:
      return addOrSub(true);
    case BlendSub:
      return addOrSub(false);
    case BlendMul:
      // Dividing by the channel's max makes a full destination channel yield the source value: 31
      // * 20 / 31 = 20. Strength and alpha are not used, and an empty channel gives 0 rather than
      // a division by zero.
      return ByChannel(ch, [&](int c) {
        return ch.max[c] == 0
                   ? 0
                   : static_cast<std::uint32_t>(std::uint64_t{d_(c)} * sb(c) / ch.max[c]);
      });
    case BlendXor:
      // Only the unscaled 16-bit case draws; it combines all bits of the raw source pixel, without
      // brightness.
      if (r.scaled || f.ColorBitDepth != 16) return Unchanged();
      return Whole(d ^ s);
    default:
      return Unchanged();
  }
}

struct ColorRule {
  const ColorFormat* format;
  int mode;
  int param;
  std::uint32_t color;     // brightened
  std::uint32_t rawColor;  // as given
  bool box;                // a box stores the colour for BlendAlpha at 255 (its hardware fill)
};

inline Expected ExpectColorPixel(const ColorRule& r, std::uint32_t d) {
  const ColorFormat& f = *r.format;
  if (f.ColorBitDepth == 8 || r.mode == BlendNone) return Whole(r.color);
  const Channels ch = ChannelsOf(f);
  const std::uint32_t L = static_cast<std::uint32_t>(r.param);
  auto v = [&](int c) { return Get(ch, c, r.color); };
  auto d_ = [&](int c) { return Get(ch, c, d); };
  switch (r.mode) {
    case BlendAlpha:
      if (L == 0) return Unchanged();
      // Other shapes go through the weighting even at 255, so a channel of 31 ends as 30 for them.
      if (L == 255 && r.box) return Whole(r.color);
      return ByChannel(ch, [&](int c) { return P(L, v(c)) + P(255 - L, d_(c)); });
    case BlendAdd:
      if (L == 0) return Unchanged();
      return ByChannel(ch, [&](int c) { return std::min(ch.max[c], d_(c) + P(L, v(c))); });
    case BlendSub:
      if (L == 0) return Unchanged();
      // Taking the smaller value first keeps the unsigned subtraction from going below zero.
      return ByChannel(ch, [&](int c) { return d_(c) - std::min(d_(c), P(L, v(c))); });
    case BlendMul:
      return ByChannel(ch, [&](int c) {
        // Multiplying uses the colour as given, so brightness has no effect in this mode.
        return static_cast<std::uint32_t>(std::uint64_t{d_(c)} * Get(ch, c, r.rawColor) /
                                          ch.max[c]);
      });
    default:
      return Unchanged();
  }
}

// Whether a pixel read back meets the expectation.
inline bool Meets(const ColorFormat& f, const Expected& e, std::uint32_t before,
                  std::uint32_t after) {
  if (!e.changes) return after == before;
  if (e.wholePixel) return after == e.pixel;
  // Alpha and spare bits are left out, as ByChannel leaves them 0 whatever the blitter stores
  // there.
  const std::uint32_t colour = ChannelsOf(f).all;
  return (after & colour) == (e.pixel & colour);
}

// A picture whose rows are padded, so that a write past a row's end shows.
struct Surface {
  // Five spare bytes follow each row, so 10 pixels of 2 bytes give a pitch of 25 and rows that are
  // not aligned. The format is kept by pointer and must outlive the surface.
  Surface(const ColorFormat& f, int w, int h, int bytesPerPixel = 0)
      : format(&f),
        bpp(bytesPerPixel ? bytesPerPixel : f.BytesPerPixel),
        width(w),
        height(h),
        pitch(w * bpp + 5),
        bytes(static_cast<std::size_t>(pitch) * h + 3, 0) {}

  std::uint8_t* At(int x, int y) {
    return bytes.data() + static_cast<std::ptrdiff_t>(y) * pitch + x * bpp;
  }
  std::uint32_t Get(int x, int y) {
    std::uint32_t v = 0;
    // Pixels are assembled byte by byte, lowest first, because the odd pitch leaves rows
    // unaligned.
    for (int i = 0; i < bpp; ++i) v |= std::uint32_t{At(x, y)[i]} << (8 * i);
    return v;
  }
  void Set(int x, int y, std::uint32_t v) {
    for (int i = 0; i < bpp; ++i) At(x, y)[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  // The padding and the tail are filled too, so they can be compared with a copy afterwards.
  void Randomise(std::mt19937& rng) {
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  }
  BlitPixels PixelsAt(int x, int y) { return {At(x, y), pitch}; }

  const ColorFormat* format;
  // The constructor depends on this order: pitch is computed from bpp, and bytes from pitch.
  int bpp, width, height, pitch;
  std::vector<std::uint8_t> bytes;
};

}  // namespace blit_reference
