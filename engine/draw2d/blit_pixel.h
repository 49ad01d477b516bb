// The per-pixel operations of the software blitters: one template family over the layout (a
// policy type), the blend mode, the alpha plane and the brightness. The row walks (blit_rows.h)
// and the four-corner rasteriser apply them pixel by pixel; the transparent key is the walker's
// test, made before the operation.
//
// Results are exact per channel. Adding and subtracting work on whole pixels with a carry per
// channel (SaturatingAdd, SaturatingSubtract), the rest channel by channel; channel scaling is a
// product-table lookup for channels of up to 8 bits and the same (a * k) >> 8 computed for wider
// ones.
#pragma once
#include <cstdint>

#include "draw2d/blend_mode.h"
#include "draw2d/blitter.h"
#include "image/pixel_layout.h"

// The red, green and blue channels of a layout as the blend arithmetic reads them. A mask is the
// channel's run of bits only, so a value taken out with it never exceeds max.
struct BlitChannels {
  std::uint32_t mask[3];
  int shift[3];
  std::uint32_t max[3];
  std::uint32_t topBits;    // the highest bit of each channel
  std::uint32_t colorMask;  // the three masks together
  bool narrow;              // no channel wider than 8 bits: the product table serves
};

constexpr BlitChannels MakeBlitChannels(const PixelLayout& layout) {
  BlitChannels ch{};
  ch.narrow = true;
  for (int c = kRed; c <= kBlue; ++c) {
    const int bits = layout.bits[c];
    ch.shift[c] = layout.shift[c];
    ch.max[c] = LowBits(bits);
    ch.mask[c] = static_cast<std::uint32_t>(std::uint64_t{ch.max[c]} << ch.shift[c]);
    if (bits > 0) ch.topBits |= std::uint32_t{1} << (ch.shift[c] + bits - 1);
    ch.colorMask |= ch.mask[c];
    if (bits > 8) ch.narrow = false;
  }
  return ch;
}

// What one call fixes for all its pixels.
struct BlendTerms {
  std::uint32_t param;          // L, 0-255
  std::uint32_t complement;     // BlendAlpha's weight of the destination: 255 - L or 256 - L
  std::uint32_t brightness[3];  // red, green and blue bytes
};

// ---- Layout policies ----
// Each gives the pixel size and the channels: FixedBlitLayout from compile-time constants (the
// usual screens), RuntimeBlitLayout from the job (any other layout), so that both run the same
// arithmetic. `Job` is any record with a BlitChannels member `channels`.

template <int Depth, std::uint32_t Red, std::uint32_t Green, std::uint32_t Blue>
struct FixedBlitLayout {
  static constexpr int kBytes = Depth / 8;
  static constexpr BlitChannels kChannels =
      MakeBlitChannels(MakePixelLayout(Depth, Red, Green, Blue, 0));
  template <class Job>
  static constexpr BlitChannels Channels(const Job&) {
    return kChannels;
  }
};

template <int Bytes>
struct RuntimeBlitLayout {
  static constexpr int kBytes = Bytes;
  template <class Job>
  static BlitChannels Channels(const Job& job) {
    return job.channels;
  }
};

using Rgb565Blit = FixedBlitLayout<16, 0xF800, 0x07E0, 0x001F>;
using Rgb555Blit = FixedBlitLayout<16, 0x7C00, 0x03E0, 0x001F>;
using Rgb888Blit = FixedBlitLayout<32, 0xFF0000, 0xFF00, 0xFF>;
using Other16Blit = RuntimeBlitLayout<2>;
using Other32Blit = RuntimeBlitLayout<4>;
using Index8Blit = RuntimeBlitLayout<1>;  // palette indices: copied, never blended

// ---- Channel arithmetic ----

inline std::uint32_t ChannelOf(const BlitChannels& ch, int c, std::uint32_t pixel) {
  return (pixel & ch.mask[c]) >> ch.shift[c];
}

// P[weight][value]: value scaled by weight / 256, truncated.
inline std::uint32_t Scale(const BlitChannels& ch, std::uint32_t weight, std::uint32_t value) {
  if (ch.narrow) return g_productTable[weight][value];
  return static_cast<std::uint32_t>((std::uint64_t{weight} * value) >> 8);
}

// The three channels of s and d through `f(channel, s value, d value)`, packed again over d's
// other bits. f's result must not exceed the channel's maximum.
template <class PerChannel>
inline std::uint32_t MapChannels(const BlitChannels& ch, std::uint32_t s, std::uint32_t d,
                                 PerChannel f) {
  std::uint32_t out = d & ~ch.colorMask;
  for (int c = kRed; c <= kBlue; ++c)
    out |= static_cast<std::uint32_t>(f(c, ChannelOf(ch, c, s), ChannelOf(ch, c, d)))
           << ch.shift[c];
  return out;
}

// Each channel of p scaled by weight / 256; the other bits 0.
inline std::uint32_t ScaleChannels(const BlitChannels& ch, std::uint32_t weight, std::uint32_t p) {
  return MapChannels(ch, p, 0,
                     [&](int, std::uint32_t v, std::uint32_t) { return Scale(ch, weight, v); });
}

// The brightened source s': each channel scaled by its brightness byte; the other bits kept.
inline std::uint32_t Brighten(const BlitChannels& ch, const BlendTerms& t, std::uint32_t s) {
  return MapChannels(ch, s, s, [&](int c, std::uint32_t v, std::uint32_t) {
    return Scale(ch, t.brightness[c], v);
  });
}

// The whole channels of `carries` (one top bit per channel) set.
inline std::uint32_t FillChannels(const BlitChannels& ch, std::uint32_t carries) {
  std::uint32_t fill = 0;
  for (int c = kRed; c <= kBlue; ++c)
    if ((carries & ch.mask[c] & ch.topBits) != 0) fill |= ch.mask[c];
  return fill;
}

// min(max, d + x) for every channel at once. Each channel's top bit is added apart from the rest
// so that no carry crosses into the next channel; the carry out of the top bit marks the channels
// that saturate. Bits outside the channels are d's.
inline std::uint32_t SaturatingAdd(const BlitChannels& ch, std::uint32_t d, std::uint32_t x) {
  const std::uint32_t top = ch.topBits;
  const std::uint32_t a = d & ch.colorMask, b = x & ch.colorMask;
  const std::uint32_t sum = ((a & ~top) + (b & ~top)) ^ ((a ^ b) & top);
  const std::uint32_t carries = ((a & b) | ((a | b) & ~sum)) & top;
  return (d & ~ch.colorMask) | ((sum | FillChannels(ch, carries)) & ch.colorMask);
}

// max(0, d - x) for every channel at once: each channel borrows from its own top bit only, and a
// channel that borrows out of it becomes 0.
inline std::uint32_t SaturatingSubtract(const BlitChannels& ch, std::uint32_t d, std::uint32_t x) {
  const std::uint32_t top = ch.topBits;
  const std::uint32_t a = d & ch.colorMask, b = x & ch.colorMask;
  const std::uint32_t diff = ((a | top) - (b & ~top)) ^ ((a ^ ~b) & top);
  const std::uint32_t borrows = ((~a & b) | (~(a ^ b) & diff)) & top;
  return (d & ~ch.colorMask) | (diff & ~FillChannels(ch, borrows) & ch.colorMask);
}

// ---- The operations ----

// Which modes read the alpha plane; the others ignore it.
constexpr bool ModeReadsAlpha(int mode) {
  return mode == BlendNone || mode == BlendAlpha || mode == BlendAdd || mode == BlendSub;
}

// The part of a mode's work that depends on the source alone, for a source sb already brightened:
// a box or a line works it out once for its colour. `weight` scales the source in BlendAlpha,
// BlendAdd and BlendSub.
template <int Mode>
inline std::uint32_t PrepareSource(const BlitChannels& ch, std::uint32_t sb, std::uint32_t weight) {
  if constexpr (Mode == BlendAlpha || Mode == BlendAdd || Mode == BlendSub)
    return ScaleChannels(ch, weight, sb);
  else
    return sb;
}

// The prepared source x meets the destination pixel d.
template <int Mode>
inline std::uint32_t CombineWithDest(const BlitChannels& ch, const BlendTerms& t, std::uint32_t x,
                                     std::uint32_t d) {
  if constexpr (Mode == BlendNone) {
    return x;
  } else if constexpr (Mode == BlendAlpha) {
    // P[L][s'] + P[complement][d] never passes the channel's maximum: no carry between channels.
    return (d & ~ch.colorMask) | (x + ScaleChannels(ch, t.complement, d));
  } else if constexpr (Mode == BlendAdd) {
    return SaturatingAdd(ch, d, x);
  } else if constexpr (Mode == BlendSub) {
    return SaturatingSubtract(ch, d, x);
  } else if constexpr (Mode == BlendMul) {
    return MapChannels(ch, x, d, [&](int c, std::uint32_t s, std::uint32_t v) {
      return ch.max[c] == 0 ? 0 : std::uint64_t{v} * s / ch.max[c];
    });
  } else {
    static_assert(Mode == BlendXor);
    return d ^ x;
  }
}

// ---- What a source member's blend settings come to ----

// The instances of BlendSourcePixel a walker needs: a mode, with or without the alpha plane.
enum BlendVariant {
  kCopy,
  kCopyAlpha,
  kMix,
  kMixAlpha,
  kAdd,
  kAddAlpha,
  kSub,
  kSubAlpha,
  kMul,
  kXor,
  kVariantCount
};
constexpr int kVariantMode[kVariantCount] = {BlendNone, BlendNone, BlendAlpha, BlendAlpha,
                                             BlendAdd,  BlendAdd,  BlendSub,   BlendSub,
                                             BlendMul,  BlendXor};
constexpr bool kVariantAlpha[kVariantCount] = {false, true,  false, true,  false,
                                               true,  false, true,  false, false};

// The variant for a mode, its parameter L (0-255), whether an alpha plane comes with the source
// and whether the brightness is white; -1 when nothing is drawn. BlendAlpha at full strength is a
// copy: with the alpha plane, the copy's alpha mixing; without it and with white brightness, what
// the hardware copy would give. `xorDraws`: BlendXor draws (16-bit layouts, the graph member).
inline int BlendVariantOf(int mode, std::uint32_t param, bool alpha, bool white, bool xorDraws) {
  switch (mode) {
    case BlendNone:
      return alpha ? kCopyAlpha : kCopy;
    case BlendAlpha:
      if (param == 0) return -1;
      if (param == 255 && alpha) return kCopyAlpha;
      if (param == 255 && white) return kCopy;
      return alpha ? kMixAlpha : kMix;
    case BlendAdd:
      return param == 0 ? -1 : alpha ? kAddAlpha : kAdd;
    case BlendSub:
      return param == 0 ? -1 : alpha ? kSubAlpha : kSub;
    case BlendMul:
      return kMul;
    case BlendXor:
      return xorDraws ? kXor : -1;
    default:  // BlendSubHelper draws nothing in 2D
      return -1;
  }
}

// One source pixel s with alpha byte a (read only when Alpha is set) onto the destination pixel
// d. False when the destination stays as it is. Mode and Alpha are those of a BlendVariant
// (BlendVariantOf has settled the parameter's special values: with Alpha set, BlendAlpha never
// sees L = 255, and no mode sees an L of 0 that draws nothing).
template <int Mode, bool Alpha, bool Bright>
inline bool BlendSourcePixel(const BlitChannels& ch, const BlendTerms& t, std::uint32_t s,
                             std::uint32_t a, std::uint32_t d, std::uint32_t* out) {
  static_assert(!Alpha || ModeReadsAlpha(Mode));
  static_assert(!Bright || Mode != BlendXor);
  if constexpr (Alpha)
    if (a == 0) return false;
  const std::uint32_t sb = Bright ? Brighten(ch, t, s) : s;
  if constexpr (!Alpha) {
    *out = CombineWithDest<Mode>(ch, t, PrepareSource<Mode>(ch, sb, t.param), d);
  } else if constexpr (Mode == BlendNone) {
    // The whole source pixel at full alpha; else d moved towards s' by a / 256 (the shift of a
    // negative difference rounds down).
    *out = a == 255 ? sb : MapChannels(ch, sb, d, [&](int, std::uint32_t sv, std::uint32_t dv) {
      const std::int64_t step = (std::int64_t{a} * (std::int64_t{sv} - std::int64_t{dv})) >> 8;
      return static_cast<std::uint32_t>(std::int64_t{dv} + step);
    });
  } else if constexpr (Mode == BlendAlpha) {
    const std::uint64_t weight = (a * t.param) >> 8;
    *out = MapChannels(ch, sb, d, [&](int, std::uint32_t sv, std::uint32_t dv) {
      return (weight * sv + (255 - weight) * dv) >> 8;
    });
  } else {
    const std::uint32_t weight = a == 255 ? t.param : (a * t.param) >> 8;
    *out = CombineWithDest<Mode>(ch, t, PrepareSource<Mode>(ch, sb, weight), d);
  }
  return true;
}
