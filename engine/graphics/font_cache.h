// The platform-free half of the glyph cache: the cells and the lookup from a character to its cell,
// the edge masks and the edge marking of a cell, the layout of a DIB cache, and
// the copy of a cell into a locked surface (font_compose.cpp).
#pragma once
#include <cstdint>

#include "image/color_format.h"

// Font types: two flag bits.
constexpr int kFontEdgeBit = 1;
constexpr int kFontAntialiasBit = 2;

constexpr int kFontCellMax = 2024;  // cells a cache may use
constexpr int kFontDibCellMin = 20;
constexpr int kFontDibCacheHeightMax = 16384;

// What a cell of the cache is drawn for: a code point, or the font's own missing-glyph form, which
// stands for bytes that are no character and for characters the font lacks.
constexpr std::uint32_t kMissingGlyphKey = 0x110000;
constexpr std::uint32_t kFullWidthSpace = 0x3000;
inline bool IsFontSpace(std::uint32_t key) { return key == 0x20 || key == kFullWidthSpace; }

struct FontLookupEntry;

struct FontGlyphCell {
  std::uint16_t inUse;
  std::int16_t xOffset;  // the glyph origin's x
  std::int16_t yOffset;  // the ascent − the glyph origin's y
  std::int16_t advance;
  std::int32_t index;  // the cell's place in the cache, fixed
  std::int16_t width, height;
  FontLookupEntry* entry;  // the lookup entry pointing here
};

struct FontLookupEntry {
  std::int32_t cached;  // 1 while the cell holds this character
  FontGlyphCell* cell;
};

// The lookup from a key to its cell: a direct table of every key, in pages of 256 made the first
// time a key of the page is cached, so that finding a cached glyph needs no search and a font
// holds pages only for the ranges its strings use.
constexpr int kGlyphPageBits = 8;
constexpr int kGlyphPageSize = 1 << kGlyphPageBits;
constexpr int kGlyphPageCount = (kMissingGlyphKey >> kGlyphPageBits) + 1;

struct GlyphLookupPage {
  FontLookupEntry entries[kGlyphPageSize];
};

struct GlyphLookup {
  GlyphLookupPage* pages[kGlyphPageCount];
};

// The key's entry, or null while its page was never made (or for a key past the last).
FontLookupEntry* FindGlyphEntry(GlyphLookup* lookup, std::uint32_t key);
// The key's entry, its page made (zeroed, with the tracked allocator) when it has none; null for
// a key past the last or when the page cannot be had.
FontLookupEntry* ClaimGlyphEntry(GlyphLookup* lookup, std::uint32_t key);
// Every entry uncached; the pages stay.
void ClearGlyphLookup(GlyphLookup* lookup);
// The pages freed.
void FreeGlyphLookup(GlyphLookup* lookup);

// 1 where the neighbour (dx, dy) of a glyph pixel becomes edge for an edge of this size; dx and
// dy run from -size to size.
int FontEdgeMask(int size, int dx, int dy);

// Type 1 cells (one byte a pixel): every neighbour of a pixel with bit 1 set gets bit 0.
void MarkCellEdges8(std::uint8_t* cell, int pitch, int width, int height, int edgeSize);
// Type 3 cells (16 bits a pixel, low byte glyph coverage, high byte edge coverage): a pixel's
// edge coverage is the largest glyph coverage among the pixels whose mask reaches it.
void MarkCellEdges16(std::uint16_t* cell, int pitchInPixels, int width, int height, int edgeSize);

// Coverage levels of GGO_GRAY4_BITMAP (0-16) as cell values: level × 16 − 1, 0 when empty.
inline std::uint8_t FontCoverageValue(int level) {
  return level <= 0 ? 0 : static_cast<std::uint8_t>(level >= 16 ? 255 : level * 16 - 1);
}

struct FontCacheLayout {
  int cellCount;
  int width, height;  // pixels of the cache
  int cellsPerColumn;
};

// Bits per pixel of a DIB cache for the font type: 1, 8, 8, 16.
int FontDibBitCount(int fontType);
// The DIB cache of square cells of the given side.
FontCacheLayout DibFontCacheLayout(int cellWidth, int fontType);
// The texture cache: 512 × 512 grown until ten cells fit, at most kFontCellMax cells.
FontCacheLayout TextureFontCacheLayout(int cellWidth);

// Where cell i lies in the cache.
inline int FontCellLeft(int index, int cellsPerColumn, int cellWidth) {
  return index / cellsPerColumn * cellWidth;
}
inline int FontCellTop(int index, int cellsPerColumn, int cellWidth) {
  return index % cellsPerColumn * cellWidth;
}

// One glyph of a DIB cache: its pixels start at (x, y) of the cache.
struct FontGlyphSource {
  const std::uint8_t* bits;
  int pitch;  // bytes per row of the cache
  int fontType;
  int x, y;
  int width, height;
};

// A locked surface with its optional alpha block (one byte a pixel).
struct FontGlyphTarget {
  std::uint8_t* pixels;
  int pitch;
  int bitDepth;  // 8, 16 or 32
  const ColorFormat* format;
  std::uint8_t* alpha;  // null when none
  int alphaPitch;
  int clipLeft, clipTop, clipRight, clipBottom;
};

// Type 3's mix of a glyph coverage g and an edge coverage e: the pixel and its alpha.
struct FontMixedPixel {
  std::uint32_t pixel;
  int alpha;
};
FontMixedPixel MixGlyphAndEdge(const ColorFormat* format, std::uint32_t color,
                               std::uint32_t edgeColor, int g, int e);

// Copies the glyph into the target with its top-left at (x, y), clipped to the target's clip
// rectangle. Vertical glyphs are turned a quarter turn clockwise: the glyph's rows become
// columns from right to left, so its box is height × width. Transparent leaves the pixels
// outside the glyph alone; otherwise they become 0, with alpha 0.
void ComposeFontGlyph(const FontGlyphSource& glyph, const FontGlyphTarget& target, int x, int y,
                      int vertical, std::uint32_t color, std::uint32_t edgeColor,
                      int transparent);
