#include "graphics/font_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keys of every range, neighbours and keys whose searches collide find their own cell; a key
// dropped is gone while every other stays found, however the searches ran through its slot.
TEST(FontCacheTest, TheLookupFindsEveryKeyItHoldsAndNoOther) {
  auto lookup = std::make_unique<GlyphLookup>();
  ClearGlyphLookup(lookup.get());
  // As many keys as a cache can hold cells: code points of every plane, the missing glyph, and a
  // run of neighbours.
  std::vector<std::uint32_t> keys = {0x20, 0xE9, 0x3000, 0xFFFD, 0x1F600, 0x10FFFF,
                                     kMissingGlyphKey};
  for (std::uint32_t k = 0x4E00; keys.size() < kFontCellMax; k += 7) keys.push_back(k);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(FindGlyphCell(lookup.get(), keys[i]), -1);
    PutGlyphCell(lookup.get(), keys[i], static_cast<int>(i));
  }
  for (std::size_t i = 0; i < keys.size(); ++i)
    ASSERT_EQ(FindGlyphCell(lookup.get(), keys[i]), static_cast<int>(i)) << std::hex << keys[i];
  EXPECT_EQ(FindGlyphCell(lookup.get(), 0x21), -1);
  EXPECT_EQ(FindGlyphCell(lookup.get(), 0x4E01), -1);

  // Every second key dropped, first in first out as the cells are taken again.
  for (std::size_t i = 0; i < keys.size(); i += 2) DropGlyphKey(lookup.get(), keys[i]);
  DropGlyphKey(lookup.get(), 0x21);  // no such key: nothing changes
  for (std::size_t i = 0; i < keys.size(); ++i)
    ASSERT_EQ(FindGlyphCell(lookup.get(), keys[i]), i % 2 ? static_cast<int>(i) : -1)
        << std::hex << keys[i];
  ClearGlyphLookup(lookup.get());
  for (std::uint32_t key : keys) EXPECT_EQ(FindGlyphCell(lookup.get(), key), -1);
}

// Indexed by size, then by dy + size; entry 0 is empty so that the size itself is the index. A row
// has 2 * size + 1 columns, and a 1 marks an offset that belongs to the edge.
const std::vector<std::string> kMasks[] = {
    {},
    {"010", "111", "010"},
    {"01110", "11111", "11111", "11111", "01110"},
    {"0001000", "0111110", "0111110", "1111111", "0111110", "0111110", "0001000"},
    {"001111100", "011111110", "111111111", "111111111", "111111111", "111111111", "111111111",
     "011111110", "001111100"},
};

std::string MaskRow(int size, int dy) {
  std::string row;
  for (int dx = -size; dx <= size; ++dx) row += FontEdgeMask(size, dx, dy) ? '1' : '0';
  return row;
}

TEST(FontCacheTest, EdgeMasksBySize) {
  for (int size = 1; size <= 4; ++size)
    for (int dy = -size; dy <= size; ++dy)
      EXPECT_EQ(MaskRow(size, dy), kMasks[size][dy + size]) << "size " << size;
  for (int size : {5, 7})
    for (int dy = -size; dy <= size; ++dy)
      EXPECT_EQ(MaskRow(size, dy), std::string(2 * size + 1, '1')) << "size " << size;
  // An offset beyond the size is no edge, and size 0 has none even at the centre. The marking test
  // below counts on the first rule when it asks for offsets of up to 10.
  EXPECT_EQ(FontEdgeMask(2, 3, 0), 0);
  EXPECT_EQ(FontEdgeMask(0, 0, 0), 0);
}

// A cell with a guard band round it: marking must stay inside the cell.
struct Cell8 {
  // The band needs a pitch of at least kSide + 2 * kGuard = 19 and as many rows; 24 by 20 leaves
  // some over.
  static constexpr int kPitch = 24, kGuard = 4, kSide = 11;
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kPitch * 20, 0xA0);
  Cell8() {
    for (int y = 0; y < kSide; ++y) std::memset(at(0, y), 0, kSide);
  }
  // Takes cell coordinates, not buffer ones: (0, 0) is byte 4 * 24 + 4 = 100, and values down to
  // -4 reach into the band.
  std::uint8_t* at(int x, int y) { return &bytes[(y + kGuard) * kPitch + x + kGuard]; }
};

TEST(FontCacheTest, TypeOneEdgesMarkTheMaskAroundGlyphPixelsAndStayInTheCell) {
  for (int size = 1; size <= 5; ++size) {
    Cell8 cell;
    *cell.at(5, 5) = 3;
    *cell.at(0, 0) = 3;  // a corner pixel: its mask reaches out of the cell
    MarkCellEdges8(cell.at(0, 0), Cell8::kPitch, Cell8::kSide, Cell8::kSide, size);
    for (int y = 0; y < Cell8::kSide; ++y)
      for (int x = 0; x < Cell8::kSide; ++x) {
        // Glyph pixels keep their 3 even where a mask covers them; other pixels become 1 under
        // either mask. At size 5 the mask around (5, 5) covers the whole 11 by 11 cell.
        const bool glyph = (x == 5 && y == 5) || (x == 0 && y == 0);
        const bool edge = FontEdgeMask(size, x - 5, y - 5) || FontEdgeMask(size, x, y);
        EXPECT_EQ(*cell.at(x, y), glyph ? 3 : edge ? 1 : 0) << size << ": " << x << "," << y;
      }
    for (std::size_t i = 0; i < cell.bytes.size(); ++i) {
      const int x = static_cast<int>(i % Cell8::kPitch) - Cell8::kGuard;
      const int y = static_cast<int>(i / Cell8::kPitch) - Cell8::kGuard;
      if (x < 0 || y < 0 || x >= Cell8::kSide || y >= Cell8::kSide) {
        ASSERT_EQ(cell.bytes[i], 0xA0) << "outside the cell at " << x << "," << y;
      }
    }
  }
}

TEST(FontCacheTest, TypeThreeEdgeCoverageIsTheLargestCoverageReachingIt) {
  constexpr int kPitch = 8;
  std::vector<std::uint16_t> cell(kPitch * 3, 0);
  cell[1 * kPitch + 2] = 100;
  cell[1 * kPitch + 4] = 200;
  // The pitch counts 16-bit elements, not bytes. At size 1 an edge reaches one pixel up, down,
  // left and right and includes the glyph pixel itself, so (3, 1), which lies between both glyph
  // pixels, takes the larger 200.
  MarkCellEdges16(cell.data(), kPitch, 7, 3, 1);
  const int edges[3][7] = {{0, 0, 100, 0, 200, 0, 0},
                           {0, 100, 100, 200, 200, 200, 0},
                           {0, 0, 100, 0, 200, 0, 0}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(cell[y * kPitch + x] >> 8, edges[y][x]) << x << "," << y;
      const int glyph = (y == 1 && x == 2) ? 100 : (y == 1 && x == 4) ? 200 : 0;
      EXPECT_EQ(cell[y * kPitch + x] & 0xFF, glyph) << x << "," << y;
    }
  EXPECT_EQ(cell[kPitch + 7], 0);  // past the width, inside the pitch
}

// Type 0 stacks its cells in one column, so cells of 12 stop at 16384 / 12 = 1365, or 16380 rows.
// In the folded case of 14, 1671 cells make 1671 * 14 / 2 = 11697 rows; these hold 835 whole cells
// per column, and 2 * 835 = 1670. The 20 cells of 200 make just 4000 rows and stay in one column
// although their type is 1.
TEST(FontCacheTest, DibCacheLayout) {
  struct Case {
    int cellWidth, type;
    FontCacheLayout layout;  // cells, width, height, cells per column
  } const cases[] = {
      {8, 0, {2024, 8, 16192, 2024}},    // capped at 2024 cells, still under 16384 rows
      {16, 0, {1024, 16, 16384, 1024}},  // 1280 cells are too high: cut to whole cells
      {16, 1, {1280, 32, 10240, 640}},   // other types fold into two columns
      {10, 2, {2024, 20, 10120, 1012}},
      {12, 0, {1365, 12, 16380, 1365}},
      {14, 3, {1670, 28, 11697, 835}},  // a folded column lost half a cell: one cell fewer
      {200, 1, {20, 200, 4000, 20}},    // at least 20 cells
  };
  for (const Case& c : cases) {
    const FontCacheLayout l = DibFontCacheLayout(c.cellWidth, c.type);
    EXPECT_EQ(l.cellCount, c.layout.cellCount) << c.cellWidth << " type " << c.type;
    EXPECT_EQ(l.width, c.layout.width) << c.cellWidth << " type " << c.type;
    EXPECT_EQ(l.height, c.layout.height) << c.cellWidth << " type " << c.type;
    EXPECT_EQ(l.cellsPerColumn, c.layout.cellsPerColumn) << c.cellWidth << " type " << c.type;
    // Every cell counted lies inside the cache.
    const int last = l.cellCount - 1;
    EXPECT_LE(FontCellLeft(last, l.cellsPerColumn, c.cellWidth) + c.cellWidth, l.width);
    EXPECT_LE(FontCellTop(last, l.cellsPerColumn, c.cellWidth) + c.cellWidth, l.height);
  }
  // Bits per pixel of each type's cells, the same formats that MakeCache writes below.
  EXPECT_EQ(FontDibBitCount(0), 1);
  EXPECT_EQ(FontDibBitCount(1), 8);
  EXPECT_EQ(FontDibBitCount(2), 8);
  EXPECT_EQ(FontDibBitCount(3), 16);
}

// The texture starts at 512 by 512 and doubles while it holds too few cells. Cells of 300 give 1
// there, 3 at 1024 by 512, 9 at 1024 by 1024 and 18 at 2048 by 1024; so 9 is too few, while cells
// of 200 stop at 5 * 2 = 10. Small cells meet the cap: 64 * 64 = 4096 cells of 8 would fit, but
// 2024 are counted.
TEST(FontCacheTest, TextureCacheLayout) {
  struct Case {
    int cellWidth;
    FontCacheLayout layout;
  } const cases[] = {
      {16, {1024, 512, 512, 32}},
      {8, {2024, 512, 512, 64}},
      {200, {10, 1024, 512, 2}},  // 4 cells: the width doubles first
      {300, {18, 2048, 1024, 3}},  // then the height, then the width again
  };
  for (const Case& c : cases) {
    const FontCacheLayout l = TextureFontCacheLayout(c.cellWidth);
    EXPECT_EQ(l.cellCount, c.layout.cellCount) << c.cellWidth;
    EXPECT_EQ(l.width, c.layout.width) << c.cellWidth;
    EXPECT_EQ(l.height, c.layout.height) << c.cellWidth;
    EXPECT_EQ(l.cellsPerColumn, c.layout.cellsPerColumn) << c.cellWidth;
  }
}

// --- Composition into locked surfaces ---

ColorFormat Format(int depth) {
  ColorFormat f{};
  if (depth == 8)
    ColorFormatPalette8(&f);
  else if (depth == 16)
    ColorFormatFromMasks(&f, 16, 0xF800, 0x07E0, 0x001F, 0);
  else
    ColorFormatFromMasks(&f, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  return f;
}

// alpha is g - (((g - 256) * e + 255) >> 8), and t = g * 256 / alpha is the glyph colour's share
// in 256ths. For g = 255, e = 77 the shifted term is 178 >> 8 = 0, so alpha stays 255 and t is
// 256, the pure glyph colour. For g = 0 it is -19457 >> 8 = -77, which gives alpha 77 and t = 0,
// the pure edge colour. The shift has to round down for negative values.
TEST(FontCacheTest, TypeThreeMixesEachChannelOfTheLayout) {
  const ColorFormat f565 = Format(16);
  const ColorFormat f888 = Format(32);
  const ColorFormat f8 = Format(8);
  struct Case {
    const ColorFormat* format;
    std::uint32_t color, edge;
    int g, e;
    std::uint32_t pixel;
    int alpha;
  } const cases[] = {
      {&f888, 0xFF0000, 0x0000FF, 255, 77, 0xFF0000, 255},  // full glyph: the colour
      {&f888, 0xFF0000, 0x0000FF, 0, 77, 0x0000FF, 77},     // edge only: the edge colour
      // alpha = 128 - ((-128*128 + 255) >> 8) = 192, t = 128*256/192 = 170:
      // red 255*170/256 = 169, blue 255 + (-255*170)/256 = 86.
      {&f888, 0xFF0000, 0x0000FF, 128, 128, 0xA90056, 192},
      // The same in 5:6:5: red 31*170/256 = 20 in bits 11-15, blue 31 - 20 = 11.
      {&f565, 0xF800, 0x001F, 128, 128, (20u << 11) | 11u, 192},
      // Green in its six bits: 63*t/256 with e = 0 gives alpha g and t = 256.
      {&f565, 0x07E0, 0x0000, 64, 0, 0x07E0, 64},
      // e = 255, g = 16: alpha 16 - ((-240*255 + 255) >> 8) = 255, t = 16; green 0 + 63*16/256.
      {&f565, 0x07E0, 0x0000, 16, 255, 3u << 5, 255},
      // Palette layouts cannot mix: the nearer of the two by t.
      {&f8, 5, 9, 128, 128, 5, 192},
      {&f8, 5, 9, 16, 255, 9, 255},
  };
  for (const Case& c : cases) {
    const FontMixedPixel p = MixGlyphAndEdge(c.format, c.color, c.edge, c.g, c.e);
    EXPECT_EQ(p.pixel, c.pixel) << c.format->ColorBitDepth << " g " << c.g << " e " << c.e;
    EXPECT_EQ(p.alpha, c.alpha) << c.format->ColorBitDepth << " g " << c.g << " e " << c.e;
  }
}

// A 3 x 2 glyph of glyph coverage g and edge coverage e per pixel, stored at (1, 1) of a cache in
// the given font type's cell format.
struct GlyphPixel {
  int g, e;
};
constexpr int kGlyphW = 3, kGlyphH = 2;
// Indexed [y][x]. The first row has a glyph pixel, an edge pixel and an empty one. The second
// begins with a pixel that has both coverages: type 3 mixes the two colours there, the other types
// take the glyph colour.
constexpr GlyphPixel kGlyph[kGlyphH][kGlyphW] = {{{255, 0}, {0, 255}, {0, 0}},
                                                 {{128, 200}, {255, 0}, {0, 90}}};

std::vector<std::uint8_t> MakeCache(int type, int* pitch) {
  *pitch = 16;
  // The glyph starts at (1, 1), so code that ignored the source offset would read the empty first
  // row and column.
  std::vector<std::uint8_t> bits(*pitch * 4, 0);
  for (int y = 0; y < kGlyphH; ++y)
    for (int x = 0; x < kGlyphW; ++x) {
      const GlyphPixel p = kGlyph[y][x];
      const int cx = x + 1;
      const int cy = y + 1;
      switch (type) {
        case 0:
          // The leftmost pixel is the highest bit, so cx = 1 sets 0x40. Any coverage counts: g =
          // 128 becomes a full pixel.
          if (p.g) bits[cy * *pitch + cx / 8] |= static_cast<std::uint8_t>(0x80 >> (cx % 8));
          break;
        case 1:
          bits[cy * *pitch + cx] = p.g ? 3 : p.e ? 1 : 0;
          break;
        case 2:
          bits[cy * *pitch + cx] = static_cast<std::uint8_t>(p.g);
          break;
        default:
          bits[cy * *pitch + cx * 2] = static_cast<std::uint8_t>(p.g);
          bits[cy * *pitch + cx * 2 + 1] = static_cast<std::uint8_t>(p.e);
      }
    }
  return bits;
}

// What a glyph pixel of the type becomes: present, pixel, alpha.
struct Expected {
  bool inside;
  std::uint32_t pixel;
  int alpha;
};
Expected ExpectedPixel(int type, GlyphPixel p, const ColorFormat* f, std::uint32_t color,
                       std::uint32_t edge) {
  // Types 0 to 2 never mix colours. Type 2 puts partial coverage in alpha alone, so g = 128 gives
  // the unchanged colour with alpha 128.
  switch (type) {
    case 0:
      return p.g ? Expected{true, color, 255} : Expected{false, 0, 0};
    case 1:
      return p.g ? Expected{true, color, 255}
                 : p.e ? Expected{true, edge, 255} : Expected{false, 0, 0};
    case 2:
      return p.g ? Expected{true, color, p.g} : Expected{false, 0, 0};
    default: {
      // With both coverages zero alpha would be 0, and t divides by alpha, so this case leaves
      // before the mix.
      if (!p.g && !p.e) return {false, 0, 0};
      // The mix comes from the function that the test above checks with fixed numbers; here the
      // question is which pixel it lands on.
      const FontMixedPixel m = MixGlyphAndEdge(f, color, edge, p.g, p.e);
      return {true, m.pixel, m.alpha};
    }
  }
}

struct Surface {
  static constexpr int kW = 10, kH = 8;
  int bytesPerPixel;
  // The fill values 0x33 here and 0x5A in alpha mean untouched, so a stray write shows up in
  // either plane.
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> alpha = std::vector<std::uint8_t>(kW * kH, 0x5A);
  explicit Surface(int depth)
      : bytesPerPixel(depth / 8), pixels(static_cast<std::size_t>(kW * kH * (depth / 8)), 0x33) {}
  std::uint32_t at(int x, int y) const {
    std::uint32_t v = 0;
    std::memcpy(&v, &pixels[(y * kW + x) * bytesPerPixel], bytesPerPixel);
    return v;
  }
  std::uint32_t background() const { return bytesPerPixel == 4 ? 0x33333333u : bytesPerPixel == 2 ? 0x3333u : 0x33u; }
};

FontGlyphTarget TargetOf(Surface& s, const ColorFormat* f, int depth) {
  // The target points into the surface's vectors, so s must outlive it and its vectors must keep
  // their size. Both pitches are in bytes, and the clip starts as the whole surface.
  return FontGlyphTarget{s.pixels.data(), Surface::kW * s.bytesPerPixel, depth, f,
                         s.alpha.data(), Surface::kW, 0, 0, Surface::kW, Surface::kH};
}

// Every font type into every depth, across, turned, clipped and opaque: each destination pixel
// is checked against the glyph pixel that lands on it.
TEST(FontCacheTest, CellsComposeIntoEveryDepth) {
  struct Placement {
    int vertical, transparent;
    // Right and bottom are exclusive: with the glyph at y = 2, a clipBottom of 3 keeps one row.
    int clipLeft, clipTop, clipRight, clipBottom;
  } const placements[] = {
      {0, 1, 0, 0, Surface::kW, Surface::kH},
      {1, 1, 0, 0, Surface::kW, Surface::kH},
      {0, 0, 0, 0, Surface::kW, Surface::kH},
      {0, 1, 3, 0, Surface::kW, 3},  // cuts the first column and the second row
      {1, 0, 0, 3, 3, Surface::kH},  // cuts the turned glyph's first row and its last column
  };
  constexpr int kX = 2, kY = 2;
  for (int depth : {8, 16, 32}) {
    const ColorFormat f = Format(depth);
    const std::uint32_t color = depth == 8 ? 7 : depth == 16 ? 0xF81Fu : 0x00FF8040u;
    const std::uint32_t edge = depth == 8 ? 200 : depth == 16 ? 0x07E0u : 0x000080FFu;
    for (int type = 0; type < 4; ++type)
      for (const Placement& p : placements) {
        int pitch = 0;
        const std::vector<std::uint8_t> cache = MakeCache(type, &pitch);
        Surface s(depth);
        FontGlyphTarget target = TargetOf(s, &f, depth);
        target.clipLeft = p.clipLeft;
        target.clipTop = p.clipTop;
        target.clipRight = p.clipRight;
        target.clipBottom = p.clipBottom;
        const FontGlyphSource glyph{cache.data(), pitch, type, 1, 1, kGlyphW, kGlyphH};
        ComposeFontGlyph(glyph, target, kX, kY, p.vertical, color, edge, p.transparent);
        const int boxW = p.vertical ? kGlyphH : kGlyphW;
        const int boxH = p.vertical ? kGlyphW : kGlyphH;
        for (int y = 0; y < Surface::kH; ++y)
          for (int x = 0; x < Surface::kW; ++x) {
            const bool inBox = x >= kX && x < kX + boxW && y >= kY && y < kY + boxH;
            const bool inClip =
                x >= p.clipLeft && x < p.clipRight && y >= p.clipTop && y < p.clipBottom;
            Expected e{false, 0, 0};
            if (inBox) {
              // Turned clockwise: the glyph's bottom row becomes the left column.
              const int gx = p.vertical ? y - kY : x - kX;
              // x = 2, y = 2 reads glyph pixel (0, 1), the lower left one, which a clockwise turn
              // brings to the top left.
              const int gy = p.vertical ? kGlyphH - 1 - (x - kX) : y - kY;
              e = ExpectedPixel(type, kGlyph[gy][gx], &f, color, edge);
            }
            // Untouched is the starting point. It holds outside the box, outside the clip, and for
            // empty glyph pixels in transparent mode; opaque mode clears those empty pixels to 0
            // in both planes.
            std::uint32_t pixel = s.background();
            int alpha = 0x5A;
            if (inBox && inClip && e.inside) {
              pixel = e.pixel;
              alpha = e.alpha;
            } else if (inBox && inClip && !p.transparent) {
              pixel = 0;
              alpha = 0;
            }
            ASSERT_EQ(s.at(x, y), pixel) << "depth " << depth << " type " << type << " vertical "
                                         << p.vertical << " at " << x << "," << y;
            ASSERT_EQ(s.alpha[y * Surface::kW + x], alpha)
                << "depth " << depth << " type " << type << " at " << x << "," << y;
          }
      }
  }
}

}  // namespace
