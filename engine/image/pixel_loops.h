// The row loops behind PixelTransfer: one template for the straight copies (plain, mirrored,
// colour-keyed) and one for the channel-by-channel conversion. The conversion reads its layouts
// through a policy: RuntimeLayouts takes them from the job (the generic loop), FixedLayouts from
// compile-time constants (the fast paths), so both run the same arithmetic.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image/pixel_layout.h"

template <int Bytes>
inline std::uint32_t LoadPixel(const std::uint8_t* p) {
  if constexpr (Bytes == 1) {
    return p[0];
  } else if constexpr (Bytes == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else if constexpr (Bytes == 3) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
  } else {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

template <int Bytes>
inline void StorePixel(std::uint8_t* p, std::uint32_t v) {
  if constexpr (Bytes == 1) {
    p[0] = static_cast<std::uint8_t>(v);
  } else if constexpr (Bytes == 2) {
    const auto v16 = static_cast<std::uint16_t>(v);
    std::memcpy(p, &v16, 2);
  } else if constexpr (Bytes == 3) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
  } else {
    std::memcpy(p, &v, 4);
  }
}

inline std::uint32_t LoadPixelOfSize(const std::uint8_t* p, int bytes) {
  switch (bytes) {
    case 1:
      return LoadPixel<1>(p);
    case 2:
      return LoadPixel<2>(p);
    case 3:
      return LoadPixel<3>(p);
    default:
      return LoadPixel<4>(p);
  }
}

// Pointers are at the first pixel of the source rectangle and of the destination.
struct CopyJob {
  const std::uint8_t* src;
  std::ptrdiff_t srcPitch;
  std::uint8_t* dest;
  std::ptrdiff_t destPitch;
  int width, height;
  std::uint32_t colorMask;  // keyed: the destination's red, green and blue masks
  std::uint32_t keyColor;   // keyed: the key packed in the destination layout, within colorMask
  std::uint32_t alphaMask;  // keyed: the destination's alpha bits
};

template <int Bytes, bool Mirror, bool Keyed>
void CopyRows(const CopyJob& request) {
  const CopyJob job = request;  // not reloaded after each store
  for (int y = 0; y < job.height; ++y) {
    const std::uint8_t* s = job.src + y * job.srcPitch;
    std::uint8_t* d = job.dest + y * job.destPitch;
    if constexpr (!Mirror && !Keyed) {
      std::memmove(d, s, static_cast<std::size_t>(job.width) * Bytes);
      continue;
    }
    if constexpr (Mirror) d += static_cast<std::ptrdiff_t>(job.width - 1) * Bytes;
    for (int x = 0; x < job.width; ++x) {
      std::uint32_t p = LoadPixel<Bytes>(s);
      if constexpr (Keyed)
        p = (p & job.colorMask) == job.keyColor ? p & ~job.alphaMask : p | job.alphaMask;
      StorePixel<Bytes>(d, p);
      s += Bytes;
      d += Mirror ? -Bytes : Bytes;
    }
  }
}

enum AlphaFrom { kAlphaAllSet, kAlphaFromSource, kAlphaFromPicture, kAlphaFromRed };

struct ConvertJob {
  const std::uint8_t* src;  // first pixel of the source rectangle
  std::ptrdiff_t srcPitch;
  std::uint8_t* dest;  // first pixel written
  std::ptrdiff_t destPitch;
  int width, height;
  PixelLayout srcLayout, destLayout;  // read by the generic loop only
  // Entry values of a palette source (srcLayout then describes an entry), or null.
  const std::uint32_t* palette;
  // The rest is read by the generic loop only.
  AlphaFrom alphaFrom;
  const std::uint8_t* alpha;  // alpha picture at the source rectangle, or null
  std::ptrdiff_t alphaPitch;
  int alphaBytes;
  const std::uint32_t* alphaPalette;  // entry values of a palette alpha picture, or null
  PixelLayout alphaLayout;
  bool alphaOnly;
  bool keyed;
  std::uint32_t keyColor;  // the key in the destination's channels (red, green, blue only)
};

struct RuntimeLayouts {
  static constexpr bool kFixed = false;
  static PixelLayout Src(const ConvertJob& job) { return job.srcLayout; }
  static PixelLayout Dest(const ConvertJob& job) { return job.destLayout; }
};

// S and D are types with a constexpr PixelLayout member `layout`.
template <class S, class D>
struct FixedLayouts {
  static constexpr bool kFixed = true;
  static constexpr PixelLayout Src(const ConvertJob&) { return S::layout; }
  static constexpr PixelLayout Dest(const ConvertJob&) { return D::layout; }
};

template <class Layouts, int SrcBytes, int DestBytes, bool Mirror>
void ConvertRows(const ConvertJob& request) {
  // Copies, so that stores through the destination cannot make the compiler reload them.
  const ConvertJob job = request;
  const PixelLayout s = Layouts::Src(job);
  const PixelLayout d = Layouts::Dest(job);
  constexpr bool kGeneric = !Layouts::kFixed;
  const AlphaFrom alphaFrom =
      kGeneric ? job.alphaFrom : (s.mask[kAlpha] != 0 ? kAlphaFromSource : kAlphaAllSet);
  const std::uint32_t spare = DestBytes == 2 || DestBytes == 4 ? d.spare : 0;

  for (int y = 0; y < job.height; ++y) {
    const std::uint8_t* sp = job.src + y * job.srcPitch;
    std::uint8_t* dp = job.dest + y * job.destPitch;
    if constexpr (Mirror) dp += static_cast<std::ptrdiff_t>(job.width - 1) * DestBytes;
    const std::uint8_t* ap = kGeneric && job.alpha ? job.alpha + y * job.alphaPitch : nullptr;

    for (int x = 0; x < job.width; ++x) {
      std::uint32_t p = LoadPixel<SrcBytes>(sp);
      if constexpr (kGeneric && SrcBytes == 1)
        if (job.palette) p = job.palette[p];

      std::uint32_t red = ExtractChannel(p, s.mask[kRed], s.shift[kRed], s.bits[kRed]);
      std::uint32_t color =
          ConvertChannel(red, s.bits[kRed], d.bits[kRed]) << d.shift[kRed] |
          ConvertChannel(ExtractChannel(p, s.mask[kGreen], s.shift[kGreen], s.bits[kGreen]),
                         s.bits[kGreen], d.bits[kGreen])
              << d.shift[kGreen] |
          ConvertChannel(ExtractChannel(p, s.mask[kBlue], s.shift[kBlue], s.bits[kBlue]),
                         s.bits[kBlue], d.bits[kBlue])
              << d.shift[kBlue];

      std::uint32_t alpha = 0;
      if (d.mask[kAlpha] != 0) {
        switch (alphaFrom) {
          case kAlphaAllSet:
            alpha = d.mask[kAlpha];
            break;
          case kAlphaFromSource:
            alpha =
                ConvertChannel(ExtractChannel(p, s.mask[kAlpha], s.shift[kAlpha], s.bits[kAlpha]),
                               s.bits[kAlpha], d.bits[kAlpha])
                << d.shift[kAlpha];
            break;
          case kAlphaFromPicture: {
            const PixelLayout& a = job.alphaLayout;
            std::uint32_t ap32 = LoadPixelOfSize(ap, job.alphaBytes);
            if (job.alphaPalette) ap32 = job.alphaPalette[ap32];
            alpha = ConvertChannel(ExtractChannel(ap32, a.mask[kRed], a.shift[kRed], a.bits[kRed]),
                                   a.bits[kRed], d.bits[kAlpha])
                    << d.shift[kAlpha];
            break;
          }
          case kAlphaFromRed:
            alpha = ConvertChannel(red, s.bits[kRed], d.bits[kAlpha]) << d.shift[kAlpha];
            break;
        }
      }

      std::uint32_t out = (kGeneric && job.alphaOnly ? 0 : color) | alpha | spare;
      if (job.keyed) out = color == job.keyColor ? out & ~d.mask[kAlpha] : out | d.mask[kAlpha];
      StorePixel<DestBytes>(dp, out);

      sp += SrcBytes;
      if (ap) ap += job.alphaBytes;
      dp += Mirror ? -DestBytes : DestBytes;
    }
  }
}
