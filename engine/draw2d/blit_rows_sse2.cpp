// The wide-register row loops of the graph member: each row a register of pixels at a time
// (blit_lanes_sse2.h), the pixels left over at its end through the scalar step, for the 5:6:5,
// 5:5:5 and 8:8:8 layouts. Built where the compiler targets SSE2; elsewhere there are none.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "draw2d/blit_loop_table.h"

#if defined(__SSE2__)
#include "draw2d/blit_lanes_sse2.h"

namespace {

inline __m128i Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store(std::uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The register of destination pixels from x on. `inPlace`: the destination is read from itself.
template <class W, int Mode, bool Alpha, bool Bright, bool Keyed>
[[gnu::always_inline]] inline void BlitRegister(const WideTerms<W>& terms, const BlitRow& row,
                                                int x, bool inPlace) {
  const std::ptrdiff_t at = std::ptrdiff_t{x} * (16 / W::kPixels);
  const __m128i s = Load(row.source + at);
  const __m128i d = Load(row.read + at);
  const __m128i a = Alpha ? W::PixelLanes(row.alpha + x) : _mm_setzero_si128();
  __m128i skip =
      Keyed ? W::PixelsEqual(_mm_and_si128(s, terms.keyMask), terms.key) : _mm_setzero_si128();
  __m128i out = BlendSourcePixels<W, Mode, Alpha, Bright>(terms, s, a, d, &skip);
  if constexpr (Alpha || Keyed) {
    // Whole registers left as they are are common (a sprite's clear parts); a mixed one is put
    // together without a branch. Pixels left as they are keep the destination's own bytes,
    // which a destination read in place already holds, and which the arithmetic itself gives
    // where only a 0 alpha byte leaves them.
    if (_mm_movemask_epi8(skip) == 0xFFFF) return;
    if (!inPlace)
      out = Select(skip, Load(row.dest + at), out);
    else if (Keyed || !kZeroAlphaGivesDest<Mode>)
      out = Select(skip, d, out);
  }
  Store(row.dest + at, out);
}

template <class Layout, int Mode, bool Alpha, bool Bright, bool Keyed>
void WideBlitRows(const BlitJob& request) {
  const BlitJob job = request;
  using W = WidePlanes<Layout>;
  const BlitChannels ch = Layout::Channels(job);
  const WideTerms<W> terms = WideTermsOf<W>(job.terms, job.keyMask, job.key);
  constexpr int kPixels = W::kPixels;
  const bool inPlace =
      job.destRead.pixels == job.dest.pixels && job.destRead.pitch == job.dest.pitch;
  for (int y = 0; y < job.height; ++y) {
    const BlitRow row = RowOf<Alpha>(job, y, y);
    int x = 0;
    // Two registers a turn give the processor two independent chains to overlap.
    for (; x + 2 * kPixels <= job.width; x += 2 * kPixels) {
      BlitRegister<W, Mode, Alpha, Bright, Keyed>(terms, row, x, inPlace);
      BlitRegister<W, Mode, Alpha, Bright, Keyed>(terms, row, x + kPixels, inPlace);
    }
    if (x + kPixels <= job.width) {
      BlitRegister<W, Mode, Alpha, Bright, Keyed>(terms, row, x, inPlace);
      x += kPixels;
    }
    for (; x < job.width; ++x) BlitPixel<Layout, Mode, Alpha, Bright, Keyed>(ch, job, row, x, x);
  }
}

struct WideBlitLoops {
  template <class Layout, int Mode, bool Alpha, bool Bright, bool Keyed>
  static void Rows(const BlitJob& job) {
    WideBlitRows<Layout, Mode, Alpha, Bright, Keyed>(job);
  }
};

constexpr std::array<std::array<RowLoop, kLoopEntryCount>, 3> kWideLoops = {
    BlendLoopsOf<WideBlitLoops, Rgb565Blit>(), BlendLoopsOf<WideBlitLoops, Rgb555Blit>(),
    BlendLoopsOf<WideBlitLoops, Rgb888Blit>()};

}  // namespace

RowLoop WideGraphLoop(int kind, int entry) {
  switch (kind) {
    case kLayout565:
      return kWideLoops[0][entry];
    case kLayout555:
      return kWideLoops[1][entry];
    case kLayout888:
      return kWideLoops[2][entry];
    default:
      return nullptr;
  }
}

bool WideBlitLoopsBuilt() { return true; }

#else

RowLoop WideGraphLoop(int, int) { return nullptr; }

bool WideBlitLoopsBuilt() { return false; }

#endif
