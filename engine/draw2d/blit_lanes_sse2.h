// The blend arithmetic of the wide-register loops: one register of 5:6:5, 5:5:5 or 8:8:8 pixels
// at a time, each operation giving exactly the per-channel results of blit_pixel.h. Included only
// where the compiler targets SSE2.
//
// The arithmetic works on planes: the register taken apart into 16-bit lanes that each hold one
// channel value moved down to bit 0. A 16-bit layout has one plane per channel, a lane per pixel;
// the 8:8:8 layout has two planes, its even bytes (blue, red) and its odd bytes (green, spare),
// two lanes per pixel each. A per-pixel value (an alpha byte, a weight) is held in "pixel lanes":
// its value in every 16-bit lane of its pixel, so that it lines up with that pixel's lanes in
// every plane. Every product stays below 65536, so 16-bit multiplies and logical shifts are exact.
#pragma once
#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "draw2d/blend_mode.h"
#include "draw2d/blit_pixel.h"

template <class Layout>
struct WidePlanes {
  static constexpr bool kWord = Layout::kBytes == 4;  // 32-bit pixels, else 16-bit
  static constexpr int kPixels = 16 / Layout::kBytes;
  static constexpr int kPlanes = kWord ? 2 : 3;
  static constexpr BlitChannels kChannels = Layout::kChannels;
  static constexpr std::uint32_t kSpareMask =
      (kWord ? 0xFFFFFFFFu : 0xFFFFu) & ~kChannels.colorMask;

  static constexpr int Shift(int plane) { return kWord ? 8 * plane : kChannels.shift[plane]; }
  static constexpr int Bits(int plane) {
    int bits = 0;
    while (Max(plane) >> bits) ++bits;
    return bits;
  }
  static constexpr std::uint32_t Max(int plane) { return kWord ? 0xFF : kChannels.max[plane]; }

  // A 32-bit value in every pixel.
  static __m128i Broadcast(std::uint32_t v) {
    if constexpr (kWord)
      return _mm_set1_epi32(static_cast<int>(v));
    else
      return _mm_set1_epi16(static_cast<short>(v));
  }

  // kPixels bytes, one per pixel, as pixel lanes.
  static __m128i PixelLanes(const std::uint8_t* bytes) {
    if constexpr (kWord) {
      std::int32_t four;
      std::memcpy(&four, bytes, 4);
      const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), _mm_setzero_si128());
      return _mm_unpacklo_epi16(words, words);
    } else {
      return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)),
                               _mm_setzero_si128());
    }
  }

  // All ones in the pixels where a equals b.
  static __m128i PixelsEqual(__m128i a, __m128i b) {
    if constexpr (kWord)
      return _mm_cmpeq_epi32(a, b);
    else
      return _mm_cmpeq_epi16(a, b);
  }

  // For each lane of a plane, the value `perChannel` (red, green, blue) gives its channel.
  static __m128i PlaneFactors(const std::uint32_t (&perChannel)[3], int plane) {
    if constexpr (!kWord) {
      return _mm_set1_epi16(static_cast<short>(perChannel[plane]));
    } else {
      std::uint32_t lanes = 0;  // one pixel's two lanes
      for (int c = kRed; c <= kBlue; ++c) {
        const int byte = kChannels.shift[c] / 8;
        if ((byte & 1) == plane) lanes |= perChannel[c] << (16 * (byte >> 1));
      }
      return _mm_set1_epi32(static_cast<int>(lanes));
    }
  }

  static_assert(!kWord || (kChannels.narrow && kChannels.max[kRed] == 0xFF &&
                           kChannels.max[kGreen] == 0xFF && kChannels.max[kBlue] == 0xFF &&
                           kChannels.shift[kRed] % 8 == 0 && kChannels.shift[kGreen] % 8 == 0 &&
                           kChannels.shift[kBlue] % 8 == 0 && kChannels.colorMask == 0xFFFFFF),
                "32-bit planes need three whole bytes below the spare one");
};

// ---- Planes in and out ----

template <class W, int Plane>
inline __m128i TakePlane(__m128i pixels) {
  const __m128i down = _mm_srli_epi16(pixels, W::Shift(Plane));
  if constexpr (W::Shift(Plane) + W::Bits(Plane) == 16)
    return down;  // the top of the lane: nothing above it
  else
    return _mm_and_si128(down, _mm_set1_epi16(static_cast<short>(W::Max(Plane))));
}

// The colour bits made of f(plane index) for every plane; f's lanes never exceed the plane's
// maximum.
template <class W, class PerPlane, int... Plane>
inline __m128i JoinPlanes(PerPlane f, std::integer_sequence<int, Plane...>) {
  __m128i out = _mm_setzero_si128();
  ((out = _mm_or_si128(out,
                       _mm_slli_epi16(f(std::integral_constant<int, Plane>{}), W::Shift(Plane)))),
   ...);
  if constexpr (W::kSpareMask != 0) out = _mm_and_si128(out, W::Broadcast(~W::kSpareMask));
  return out;
}

template <class W, class PerPlane>
inline __m128i ByPlane(PerPlane f) {
  return JoinPlanes<W>(f, std::make_integer_sequence<int, W::kPlanes>{});
}

// `colour` (spare bits 0) with the spare bits of `pixels`.
template <class W>
inline __m128i WithSpareOf(__m128i colour, __m128i pixels) {
  if constexpr (W::kSpareMask == 0)
    return colour;
  else
    return _mm_or_si128(colour, _mm_and_si128(pixels, W::Broadcast(W::kSpareMask)));
}

inline __m128i Select(__m128i mask, __m128i ifSet, __m128i ifClear) {
  return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, ifClear));
}

// ---- Channel arithmetic ----

// A plane's (weight * v) >> 8, the product table's P[weight][v], for weights up to 255. The
// channel's bits, alone in their lane, are multiplied in place by the weight, keeping the high
// half of the product: a channel at bit 8 or above gives (v * weight) >> (16 - shift), which
// one more shift brings to (v * weight) >> 8; one below bit 8 is first moved up to bit 8. A
// channel of 8 bits at bit 0 needs no mask: moving it up pushes out what lay above it.
template <class W, int Plane>
inline __m128i ScalePlane(__m128i pixels, __m128i weight) {
  constexpr int kShift = W::Shift(Plane), kBits = W::Bits(Plane);
  const __m128i alone =
      kShift == 0 && kBits == 8
          ? pixels
          : _mm_and_si128(pixels, _mm_set1_epi16(static_cast<short>(W::Max(Plane) << kShift)));
  if constexpr (kShift >= 8)
    return _mm_srli_epi16(_mm_mulhi_epu16(alone, weight), kShift - 8);
  else
    return _mm_mulhi_epu16(_mm_slli_epi16(alone, 8 - kShift), weight);
}

// Each channel scaled by its pixel's weight; spare bits 0.
template <class W>
inline __m128i ScaleChannels(__m128i pixels, __m128i weight) {
  return ByPlane<W>([&](auto plane) { return ScalePlane<W, plane>(pixels, weight); });
}

// Each channel scaled by its own factor (`factors` per plane); spare bits kept.
template <class W>
inline __m128i ScaleEachChannel(__m128i pixels, const __m128i (&factors)[W::kPlanes]) {
  return WithSpareOf<W>(
      ByPlane<W>([&](auto plane) { return ScalePlane<W, plane>(pixels, factors[plane]); }), pixels);
}

// (ws * s + wd * d) >> 8 per channel, for weights that add up to at most 256; spare bits 0.
template <class W>
inline __m128i MixChannels(__m128i s, __m128i d, __m128i ws, __m128i wd) {
  return ByPlane<W>([&](auto plane) {
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(TakePlane<W, plane>(s), ws),
                                      _mm_mullo_epi16(TakePlane<W, plane>(d), wd));
    return _mm_srli_epi16(sum, 8);
  });
}

// d * s / max per channel. For max = 2^k - 1 and v up to max^2, v / max is
// (v + 1 + (v >> k)) >> k exactly.
template <class W>
inline __m128i MultiplyChannels(__m128i s, __m128i d) {
  return ByPlane<W>([&](auto plane) {
    constexpr int kBits = W::Bits(plane);
    const __m128i v = _mm_mullo_epi16(TakePlane<W, plane>(s), TakePlane<W, plane>(d));
    const __m128i rounded =
        _mm_add_epi16(v, _mm_add_epi16(_mm_srli_epi16(v, kBits), _mm_set1_epi16(1)));
    return _mm_srli_epi16(rounded, kBits);
  });
}

// min(max, d + x) per channel, x's spare bits 0; d's spare bits kept.
template <class W>
inline __m128i AddChannels(__m128i d, __m128i x) {
  if constexpr (W::kWord) {
    return _mm_adds_epu8(d, x);
  } else {
    return WithSpareOf<W>(
        ByPlane<W>([&](auto plane) {
          const __m128i sum = _mm_add_epi16(TakePlane<W, plane>(d), TakePlane<W, plane>(x));
          return _mm_min_epi16(sum, _mm_set1_epi16(static_cast<short>(W::Max(plane))));
        }),
        d);
  }
}

// max(0, d - x) per channel, x's spare bits 0; d's spare bits kept.
template <class W>
inline __m128i SubtractChannels(__m128i d, __m128i x) {
  if constexpr (W::kWord) {
    return _mm_subs_epu8(d, x);
  } else {
    return WithSpareOf<W>(ByPlane<W>([&](auto plane) {
                            return _mm_subs_epu16(TakePlane<W, plane>(d), TakePlane<W, plane>(x));
                          }),
                          d);
  }
}

// ---- The operations ----

// What one call fixes for all its registers.
template <class W>
struct WideTerms {
  __m128i param;                   // L in every lane
  __m128i complement;              // BlendAlpha's weight of the destination in every lane
  __m128i brightness[W::kPlanes];  // each lane's brightness byte
  __m128i keyMask, key;            // in every pixel
};

template <class W>
WideTerms<W> WideTermsOf(const BlendTerms& t, std::uint32_t keyMask, std::uint32_t key) {
  WideTerms<W> w;
  w.param = _mm_set1_epi16(static_cast<short>(t.param));
  w.complement = _mm_set1_epi16(static_cast<short>(t.complement));
  for (int plane = 0; plane < W::kPlanes; ++plane)
    w.brightness[plane] = W::PlaneFactors(t.brightness, plane);
  w.keyMask = W::Broadcast(keyMask);
  w.key = W::Broadcast(key);
  return w;
}

// Whether a mode's arithmetic with an alpha byte of 0 gives the destination pixel itself: the
// copy mixes in none of the source, adding and subtracting take a source scaled by 0.
template <int Mode>
constexpr bool kZeroAlphaGivesDest = Mode == BlendNone || Mode == BlendAdd || Mode == BlendSub;

// BlendSourcePixel for a register of source pixels s with alpha bytes a (pixel lanes, read only
// when Alpha is set) onto destination pixels d. Pixels that stay as they are get all ones in
// *skip; the others are returned.
template <class W, int Mode, bool Alpha, bool Bright>
inline __m128i BlendSourcePixels(const WideTerms<W>& t, __m128i s, __m128i a, __m128i d,
                                 __m128i* skip) {
  const __m128i sb = Bright ? ScaleEachChannel<W>(s, t.brightness) : s;
  if constexpr (!Alpha) {
    if constexpr (Mode == BlendNone) {
      return sb;
    } else if constexpr (Mode == BlendAlpha) {
      // P[L][s'] + P[complement][d] never passes the channel's maximum: no carry between lanes.
      return WithSpareOf<W>(
          _mm_add_epi16(ScaleChannels<W>(sb, t.param), ScaleChannels<W>(d, t.complement)), d);
    } else if constexpr (Mode == BlendAdd) {
      return AddChannels<W>(d, ScaleChannels<W>(sb, t.param));
    } else if constexpr (Mode == BlendSub) {
      return SubtractChannels<W>(d, ScaleChannels<W>(sb, t.param));
    } else if constexpr (Mode == BlendMul) {
      return WithSpareOf<W>(MultiplyChannels<W>(sb, d), d);
    } else {
      static_assert(Mode == BlendXor);
      return _mm_xor_si128(s, d);
    }
  } else {
    const __m128i full = _mm_cmpeq_epi16(a, _mm_set1_epi16(255));
    *skip = _mm_or_si128(*skip, _mm_cmpeq_epi16(a, _mm_setzero_si128()));
    const __m128i aL = _mm_srli_epi16(_mm_mullo_epi16(a, t.param), 8);  // (a * L) >> 8
    if constexpr (Mode == BlendNone) {
      // d + ((a * (s' - d)) >> 8) is (a * s' + (256 - a) * d) >> 8.
      const __m128i mixed = MixChannels<W>(sb, d, a, _mm_sub_epi16(_mm_set1_epi16(256), a));
      return Select(full, sb, WithSpareOf<W>(mixed, d));
    } else if constexpr (Mode == BlendAlpha) {
      const __m128i mixed = MixChannels<W>(sb, d, aL, _mm_sub_epi16(_mm_set1_epi16(255), aL));
      return WithSpareOf<W>(mixed, d);
    } else {
      static_assert(Mode == BlendAdd || Mode == BlendSub);
      const __m128i x = ScaleChannels<W>(sb, Select(full, t.param, aL));
      return Mode == BlendAdd ? AddChannels<W>(d, x) : SubtractChannels<W>(d, x);
    }
  }
}
