// The row-loop tables of the graph and scaled members: one entry per layout kind, blend variant,
// brightness and key, generated from a loop family (a type whose member template
// Rows<Layout, Mode, Alpha, Bright, Keyed> is a row loop). The scalar loops (blit_rows.h) fill
// the reference tables; the fast loops of the graph member (blit_fast_rows.cpp) are picked from
// tables of the same shape.
#pragma once
#include <array>
#include <cstddef>
#include <utility>

#include "draw2d/blit_pixel.h"
#include "draw2d/blit_rows.h"

using RowLoop = void (*)(const BlitJob& job);

enum BlitLayoutKind {
  kLayout565,
  kLayout555,
  kLayoutOther16,
  kLayout888,
  kLayoutOther32,
  kLayoutIndex8,
  kBlendLayoutCount = kLayoutIndex8
};

// Entry variant * 4 + (brightness not white) * 2 + keyed.
constexpr int kLoopEntryCount = kVariantCount * 4;
constexpr int LoopEntry(int variant, bool bright, bool keyed) {
  return variant * 4 + (bright ? 2 : 0) + (keyed ? 1 : 0);
}

// Variants that ignore the alpha plane or the brightness share one instance; XOR exists for
// 16-bit layouts only.
template <class Family, class Layout, int Entry>
constexpr RowLoop BlendLoop() {
  constexpr int kMode = kVariantMode[Entry / 4];
  constexpr bool kAlpha = kVariantAlpha[Entry / 4];
  constexpr bool kBright = (Entry & 2) != 0 && kMode != BlendXor;
  constexpr bool kKeyed = (Entry & 1) != 0;
  if constexpr (kMode == BlendXor && Layout::kBytes != 2)
    return nullptr;
  else
    return &Family::template Rows<Layout, kMode, kAlpha, kBright, kKeyed>;
}

template <class Family, class Layout, std::size_t... I>
constexpr std::array<RowLoop, kLoopEntryCount> BlendLoopsOf(std::index_sequence<I...>) {
  return {BlendLoop<Family, Layout, static_cast<int>(I)>()...};
}

// Every entry of one layout.
template <class Family, class Layout>
constexpr std::array<RowLoop, kLoopEntryCount> BlendLoopsOf() {
  return BlendLoopsOf<Family, Layout>(std::make_index_sequence<kLoopEntryCount>{});
}

// The fastest loop for a graph job at its own size that gives the scalar loop's pixels, or null
// where the scalar loop is the one to run. `kind` is a BlitLayoutKind, `entry` a LoopEntry (for
// 8-bit layouts: the copy's).
RowLoop FastGraphLoop(int kind, int entry, const BlitJob& job);

// The wide-register loop of a layout kind and entry; null where the build or the layout has none.
RowLoop WideGraphLoop(int kind, int entry);
