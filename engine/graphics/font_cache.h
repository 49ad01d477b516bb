// The platform-free half of the glyph cache: the lead-byte rule and the splitting of strings into
// character codes, the edge masks and the edge marking of a cell, the layout of a DIB cache, and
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

// Character set indices: 0 default, 1 Shift-JIS, 2 Hangul.
bool IsFontLeadByte(unsigned char byte, int charSetIndex);

// One character of a string: its bytes (a zero after the last) and its code, the two bytes of a
// double-byte character read as a little-endian number (lead byte in the low half).
struct FontChar {
  std::uint8_t bytes[3];
  std::uint16_t code;
};

// Splits at most `length` bytes of text (stopping at its zero) into characters; a double-byte
// character is taken whole even when the length cuts it, and a lead byte right before the zero
// is taken with that zero. Writes at most `max` characters and returns how many it wrote.
int SplitFontString(const char* text, int length, int charSetIndex, FontChar* out, int max);

constexpr std::uint16_t kFullWidthSpaceCode = 0x4081;  // bytes 0x81 0x40
inline bool IsFontSpace(std::uint16_t code) { return code == 0x20 || code == kFullWidthSpaceCode; }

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
