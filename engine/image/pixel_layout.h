// The channel arithmetic shared by colour values and pixel transfer, and PixelLayout, the part of
// a ColorFormat that the pixel loops read. Everything here is constexpr so that the fast paths'
// layouts are compile-time constants run through the very same code as the generic loop's.
#pragma once
#include <cstdint>

#include "image/color_format.h"

enum PixelChannel { kRed, kGreen, kBlue, kAlpha };

constexpr int MaskShift(std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  return shift;
}

// The run of set bits that starts at the mask's lowest set bit.
constexpr int MaskBits(std::uint32_t mask) {
  std::uint64_t rest = std::uint64_t{mask} >> MaskShift(mask);
  int bits = 0;
  while ((rest & 1u) != 0) {
    ++bits;
    rest >>= 1;
  }
  return bits;
}

// The low `bits` bits set, bits 0-32.
constexpr std::uint32_t LowBits(int bits) {
  return static_cast<std::uint32_t>((std::uint64_t{1} << bits) - 1);
}

constexpr std::uint32_t SpareMask(int depth, const std::uint32_t (&mask)[4], const int (&bits)[4]) {
  if (bits[kRed] + bits[kGreen] + bits[kBlue] + bits[kAlpha] == depth) return 0;
  const std::uint32_t all = depth >= 32 ? 0xFFFFFFFFu : LowBits(depth < 0 ? 0 : depth);
  return all & ~(mask[kRed] | mask[kGreen] | mask[kBlue] | mask[kAlpha]);
}

constexpr std::uint32_t ExtractChannel(std::uint32_t pixel, std::uint32_t mask, int shift,
                                       int bits) {
  return ((pixel & mask) >> shift) & LowBits(bits);
}

// A channel value of `from` bits brought to `to` bits: a narrower result drops the low bits, a
// wider one maps full scale to full scale, v << k plus v * (2^k - 1) / (2^from - 1). An absent
// source channel gives 0.
constexpr std::uint32_t ConvertChannel(std::uint32_t value, int from, int to) {
  if (from == 0) return 0;
  if (from >= to) return static_cast<std::uint32_t>(std::uint64_t{value} >> (from - to));
  const int k = to - from;
  const std::uint64_t v = value;
  return static_cast<std::uint32_t>((v << k) + v * LowBits(k) / LowBits(from));
}

// An 8-bit component as a channel of `bits` bits: the low bits dropped, or, for a channel wider
// than 8 bits, the component in its top bits.
constexpr std::uint32_t ComponentToChannel(int component, int bits) {
  const std::uint32_t c = static_cast<std::uint32_t>(component) & 0xFFu;
  return bits <= 8 ? c >> (8 - bits) : static_cast<std::uint32_t>(std::uint64_t{c} << (bits - 8));
}

struct PixelLayout {
  int bytes;  // per pixel, 1-4
  std::uint32_t mask[4];
  int shift[4];
  int bits[4];
  std::uint32_t spare;

  constexpr bool operator==(const PixelLayout&) const = default;
};

constexpr PixelLayout MakePixelLayout(int depth, std::uint32_t red, std::uint32_t green,
                                      std::uint32_t blue, std::uint32_t alpha) {
  PixelLayout layout{depth / 8, {red, green, blue, alpha}, {}, {}, 0};
  for (int c = 0; c < 4; ++c) {
    layout.shift[c] = MaskShift(layout.mask[c]);
    layout.bits[c] = MaskBits(layout.mask[c]);
  }
  layout.spare = SpareMask(depth, layout.mask, layout.bits);
  return layout;
}

inline PixelLayout LayoutOf(const ColorFormat* f) {
  return PixelLayout{f->BytesPerPixel,
                     {f->RedBitMask, f->GreenBitMask, f->BlueBitMask, f->AlphaBitMask},
                     {f->RedShift, f->GreenShift, f->BlueShift, f->AlphaShift},
                     {f->RedBits, f->GreenBits, f->BlueBits, f->AlphaBits},
                     f->SpareBitMask};
}

// How a palette layout's entries read, as 32-bit values (PaletteEntryValue).
inline PixelLayout PaletteEntryLayout(const ColorFormat* f) {
  if ((f->RedBitMask | f->GreenBitMask | f->BlueBitMask | f->AlphaBitMask) == 0)
    return MakePixelLayout(32, 0xFFu, 0xFF00u, 0xFF0000u, 0);  // red, green, blue, flags
  PixelLayout layout = LayoutOf(f);
  layout.bytes = 4;
  return layout;
}

inline std::uint32_t PaletteEntryValue(const ColorFormat* f, int index) {
  const std::uint8_t* e = f->PaletteEntries[index & 0xFF];
  return e[0] | (std::uint32_t{e[1]} << 8) | (std::uint32_t{e[2]} << 16) |
         (std::uint32_t{e[3]} << 24);
}
