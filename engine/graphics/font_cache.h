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

// The ranges CreateFontToHandle takes (pelto.h says them). They bound a glyph's work: a cell is at
// most kFontCellWidthMax square (a font whose widest glyph needs more is refused), and marking the
// edge of a cell visits each pixel's (2 x edge + 1)^2 neighbours, so the first string of the
// largest font stays well under a second.
constexpr int kFontSizeMax = 128;
constexpr int kFontEdgeSizeMax = 4;
constexpr int kFontThicknessMax = 9;
constexpr int kFontCellWidthMax = 2 * (kFontSizeMax + kFontEdgeSizeMax);
constexpr long long kFontGlyphStepsMax = 8000000;
// The neighbour visits of marking the edge of one cell of this width, at most.
constexpr long long FontEdgeMarkingSteps(int cellWidth, int edgeSize) {
  return static_cast<long long>(cellWidth) * cellWidth * (2LL * edgeSize + 1) * (2LL * edgeSize + 1);
}
static_assert(FontEdgeMarkingSteps(kFontCellWidthMax, kFontEdgeSizeMax) <= kFontGlyphStepsMax,
              "the largest font's glyph stays within its work");

// What a cell of the cache is drawn for: a code point, or the font's own missing-glyph form, which
// stands for bytes that are no character and for characters the font lacks.
constexpr std::uint32_t kMissingGlyphKey = 0x110000;
constexpr std::uint32_t kFullWidthSpace = 0x3000;
inline bool IsFontSpace(std::uint32_t key) { return key == 0x20 || key == kFullWidthSpace; }

struct FontGlyphCell {
  std::uint16_t inUse;
  std::int16_t xOffset;  // the glyph origin's x
  std::int16_t yOffset;  // the ascent − the glyph origin's y
  std::int16_t advance;
  std::int32_t index;  // the cell's place in the cache, fixed
  std::int16_t width, height;
  std::uint32_t key;  // what it holds while in use
};

// The lookup from a key to the cell that holds it: a table of its own in the font's record, open
// addressed and at least twice as large as the cells, so that a key is found in a step or two,
// whatever the key, and the lookup never takes memory while the font draws.
constexpr int kGlyphSlotCount = 4096;
static_assert(kGlyphSlotCount >= 2 * kFontCellMax + 2, "a lookup at most half full");

struct GlyphSlot {
  std::uint32_t key;
  std::int32_t cell;  // the cell's index + 1; 0: an empty slot
};

struct GlyphLookup {
  GlyphSlot slots[kGlyphSlotCount];
};

// The index of the cell that holds the key, or -1.
int FindGlyphCell(const GlyphLookup* lookup, std::uint32_t key);
// The cell now holds the key, which no cell held.
void PutGlyphCell(GlyphLookup* lookup, std::uint32_t key, int cell);
// No cell holds the key any more.
void DropGlyphKey(GlyphLookup* lookup, std::uint32_t key);
void ClearGlyphLookup(GlyphLookup* lookup);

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
