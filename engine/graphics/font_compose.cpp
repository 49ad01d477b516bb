// The copy of a DIB cache cell into a locked surface: one loop for every font type and
// destination depth.
#include <algorithm>
#include <cstring>

#include "graphics/font_cache.h"

// Treats the glyph as lying over its edge: alpha is their combined coverage, and t is the glyph's
// share of it in 256ths. Both colours must already be in the format's layout.
FontMixedPixel MixGlyphAndEdge(const ColorFormat* format, std::uint32_t color,
                               std::uint32_t edgeColor, int g, int e) {
  if (g >= 255) return {color, 255};
  // Besides giving the pure edge, this keeps g at 1 or more below, so alpha is never zero when it
  // divides.
  if (g <= 0) return {edgeColor, e};
  // Equals g + (256 - g) * e / 256 rounded down, which cannot pass 255 for byte coverages. For g =
  // 127 and e = 255 it gives 127 + 128 = 255, and t becomes 127.
  const int alpha = g - ((((g - 256) * e) + 255) >> 8);
  const int t = g * 256 / alpha;
  // Palette indices cannot be blended, so the larger share decides: t = 127 picks the edge colour.
  if (IsPaletteFormat(format)) return {t >= 128 ? color : edgeColor, alpha};
  // Each channel of the layout is mixed in its own bits; bits of no channel come from the colour.
  const std::uint32_t masks[3] = {format->RedBitMask, format->GreenBitMask, format->BlueBitMask};
  const int shifts[3] = {format->RedShift, format->GreenShift, format->BlueShift};
  std::uint32_t pixel = color & ~(masks[0] | masks[1] | masks[2]);
  for (int i = 0; i < 3; ++i) {
    const int c = static_cast<int>((color & masks[i]) >> shifts[i]);
    const int d = static_cast<int>((edgeColor & masks[i]) >> shifts[i]);
    // The difference may be negative, so the channels are signed here. With c = 31, d = 0 and t =
    // 127 the result is 15.
    const int mixed = d + (c - d) * t / 256;
    pixel |= (static_cast<std::uint32_t>(mixed) << shifts[i]) & masks[i];
  }
  return {pixel, alpha};
}

namespace {

// What a cell pixel asks for: nothing (outside the glyph), or a pixel and its alpha.
struct CellPixel {
  // When false, the other two fields are not used; ComposeLoop decides between skipping and
  // clearing.
  bool inside;
  std::uint32_t pixel;
  int alpha;
};

struct Colours {
  const ColorFormat* format;
  std::uint32_t color, edgeColor;
};

// One reader per font type over the cache's bits.
template <int Type>
CellPixel ReadCell(const FontGlyphSource& s, int x, int y, const Colours& c);

template <>
CellPixel ReadCell<0>(const FontGlyphSource& s, int x, int y, const Colours& c) {
  // The leftmost pixel is the highest bit: x = 10 reads byte 1 with the mask 0x20.
  const std::uint8_t byte = s.bits[y * s.pitch + (x >> 3)];
  if (!(byte & (0x80 >> (x & 7)))) return {false, 0, 0};
  return {true, c.color, 255};
}

template <>
CellPixel ReadCell<1>(const FontGlyphSource& s, int x, int y, const Colours& c) {
  const std::uint8_t v = s.bits[y * s.pitch + x];
  // The glyph bit is tested first because edge marking also sets bit 0 on glyph pixels, and those
  // must keep the text colour.
  if (v & 2) return {true, c.color, 255};
  if (v & 1) return {true, c.edgeColor, 255};
  return {false, 0, 0};
}

template <>
CellPixel ReadCell<2>(const FontGlyphSource& s, int x, int y, const Colours& c) {
  const std::uint8_t v = s.bits[y * s.pitch + x];
  if (v == 0) return {false, 0, 0};
  // Coverage goes only into the alpha; the pixel itself gets the full colour, with no blending
  // against the target.
  return {true, c.color, v};
}

template <>
CellPixel ReadCell<3>(const FontGlyphSource& s, int x, int y, const Colours& c) {
  std::uint16_t v = 0;
  // The row offset counts bytes, so x is doubled; copying the two bytes makes no demand on
  // alignment.
  std::memcpy(&v, s.bits + y * s.pitch + x * 2, 2);
  const int g = v & 0xFF;
  const int e = v >> 8;
  if (g == 0 && e == 0) return {false, 0, 0};
  const FontMixedPixel mixed = MixGlyphAndEdge(c.format, c.color, c.edgeColor, g, e);
  return {true, mixed.pixel, mixed.alpha};
}

// Walks the clipped box in target coordinates and works back to the cell pixel for each one, so
// clipping on the left or top simply starts further into the glyph. An empty intersection runs no
// iterations.
template <int Type, typename Pixel>
void ComposeLoop(const FontGlyphSource& glyph, const FontGlyphTarget& target, int x, int y,
                 int vertical, const Colours& colours, int transparent) {
  const int boxWidth = vertical ? glyph.height : glyph.width;
  const int boxHeight = vertical ? glyph.width : glyph.height;
  const int left = std::max(x, target.clipLeft);
  const int top = std::max(y, target.clipTop);
  const int right = std::min(x + boxWidth, target.clipRight);
  const int bottom = std::min(y + boxHeight, target.clipBottom);
  for (int dy = top; dy < bottom; ++dy) {
    auto* row = reinterpret_cast<Pixel*>(target.pixels + dy * target.pitch);
    std::uint8_t* alphaRow = target.alpha ? target.alpha + dy * target.alphaPitch : nullptr;
    for (int dx = left; dx < right; ++dx) {
      const int column = dx - x;
      const int line = dy - y;
      // Turned clockwise: the glyph's bottom row is the box's left column.
      const int sx = vertical ? line : column;
      // A glyph 10 wide and 20 high fills a box 20 wide and 10 high; box column 0 reads glyph row
      // 19 and column 19 reads row 0.
      const int sy = vertical ? glyph.height - 1 - column : line;
      const CellPixel p = ReadCell<Type>(glyph, glyph.x + sx, glyph.y + sy, colours);
      if (!p.inside) {
        if (transparent) continue;
        row[dx] = 0;
        if (alphaRow) alphaRow[dx] = 0;
        continue;
      }
      row[dx] = static_cast<Pixel>(p.pixel);
      if (alphaRow) alphaRow[dx] = static_cast<std::uint8_t>(p.alpha);
    }
  }
}

using ComposeFunction = void (*)(const FontGlyphSource&, const FontGlyphTarget&, int, int, int,
                                 const Colours&, int);

template <int Type>
constexpr ComposeFunction kByDepth[3] = {ComposeLoop<Type, std::uint8_t>,
                                         ComposeLoop<Type, std::uint16_t>,
                                         ComposeLoop<Type, std::uint32_t>};

// Indexed by font type, then by depth; the order must match the ReadCell specialisations and the
// index computed in ComposeFontGlyph.
constexpr const ComposeFunction* kByType[4] = {kByDepth<0>, kByDepth<1>, kByDepth<2>,
                                               kByDepth<3>};

}  // namespace

void ComposeFontGlyph(const FontGlyphSource& glyph, const FontGlyphTarget& target, int x, int y,
                      int vertical, std::uint32_t color, std::uint32_t edgeColor,
                      int transparent) {
  // Type and depth are settled once per glyph, so the pixel loop has no such branches. Depths
  // other than 8 and 16 take the 32-bit loop.
  const int depth = target.bitDepth == 8 ? 0 : target.bitDepth == 16 ? 1 : 2;
  const Colours colours{target.format, color, edgeColor};
  kByType[glyph.fontType & 3][depth](glyph, target, x, y, vertical, colours, transparent);
}
