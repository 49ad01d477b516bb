/*
 * Maps glyph keys to cache cells, sizes the caches and marks glyph edges, without platform calls.
 * Finding, adding and dropping a key all start from SlotOf, which probes one open-addressed table,
 * so a removal must leave no gap inside a run of probes. The layout functions turn a cell width
 * into cache dimensions and a cell count of at most kFontCellMax, fewer than the table's slots.
 * Edge marking works in place on one drawn cell, taking its shapes from FontEdgeMask.
 */
#include "graphics/font_cache.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kSlotMask = kGlyphSlotCount - 1;

// Where a key's search starts: Fibonacci hashing, so that neighbouring code points spread.
std::uint32_t HomeSlot(std::uint32_t key) { return (key * 2654435769u) >> 20 & kSlotMask; }

// The slot holding the key, or the empty one its search ends at.
std::uint32_t SlotOf(const GlyphLookup* lookup, std::uint32_t key) {
  std::uint32_t slot = HomeSlot(key);
  // Ends only because some slot is always empty: each cell in use fills one slot, and there are
  // fewer cells than slots.
  while (lookup->slots[slot].cell != 0 && lookup->slots[slot].key != key)
    slot = (slot + 1) & kSlotMask;
  return slot;
}

}  // namespace

int FindGlyphCell(const GlyphLookup* lookup, std::uint32_t key) {
  // An empty slot stores 0, so a key that is absent comes out as -1 without a separate test.
  return lookup->slots[SlotOf(lookup, key)].cell - 1;
}

void PutGlyphCell(GlyphLookup* lookup, std::uint32_t key, int cell) {
  lookup->slots[SlotOf(lookup, key)] = GlyphSlot{key, cell + 1};
}

void DropGlyphKey(GlyphLookup* lookup, std::uint32_t key) {
  std::uint32_t hole = SlotOf(lookup, key);
  if (lookup->slots[hole].cell == 0) return;
  // Emptying the slot alone would cut the probe run: a key stored further on because this slot was
  // taken would no longer be found.
  lookup->slots[hole].cell = 0;
  // The keys after the hole whose search passes it move into it, so that every search still
  // finds its key before an empty slot.
  for (std::uint32_t slot = (hole + 1) & kSlotMask; lookup->slots[slot].cell != 0;
       slot = (slot + 1) & kSlotMask) {
    const std::uint32_t home = HomeSlot(lookup->slots[slot].key);
    // Compares the distance from home to slot with that from hole to slot; the mask keeps both
    // right across the table's end. With the hole at 5 and a key at 7, home 4 gives 3 >= 2 and the
    // key moves, while home 6 gives 1 >= 2 and it stays, since its search never visits 5.
    const bool passesHole = ((slot - home) & kSlotMask) >= ((slot - hole) & kSlotMask);
    if (!passesHole) continue;
    lookup->slots[hole] = lookup->slots[slot];
    lookup->slots[slot].cell = 0;
    // The moved key leaves a new hole, which the rest of the run is checked against.
    hole = slot;
  }
}

void ClearGlyphLookup(GlyphLookup* lookup) { std::memset(lookup, 0, sizeof *lookup); }

namespace {

// Rows of the masks for sizes 1-4, centre in the middle.
const char* const kEdgeMask1[] = {"010", "111", "010"};
const char* const kEdgeMask2[] = {"01110", "11111", "11111", "11111", "01110"};
const char* const kEdgeMask3[] = {"0001000", "0111110", "0111110", "1111111",
                                  "0111110", "0111110", "0001000"};
const char* const kEdgeMask4[] = {"001111100", "011111110", "111111111",
                                  "111111111", "111111111", "111111111",
                                  "111111111", "011111110", "001111100"};
// Indexed by edge size; entry 0 is never read because FontEdgeMask turns away sizes below 1.
const char* const* const kEdgeMasks[] = {nullptr, kEdgeMask1, kEdgeMask2, kEdgeMask3, kEdgeMask4};

// Calls mark(x, y) for every neighbour of (x, y) inside the cell that the mask reaches.
template <typename Mark>
void ForEdgeNeighbours(int x, int y, int width, int height, int edgeSize, Mark mark) {
  for (int dy = -edgeSize; dy <= edgeSize; ++dy) {
    const int ny = y + dy;
    // Clipping to the cell keeps the marks out of the neighbouring cells of the cache.
    if (ny < 0 || ny >= height) continue;
    for (int dx = -edgeSize; dx <= edgeSize; ++dx) {
      const int nx = x + dx;
      if (nx < 0 || nx >= width || !FontEdgeMask(edgeSize, dx, dy)) continue;
      mark(nx, ny);
    }
  }
}

}  // namespace

int FontEdgeMask(int size, int dx, int dy) {
  if (size < 1 || dx < -size || dx > size || dy < -size || dy > size) return 0;
  // Sizes from 5 up have no table and take the full square.
  if (size >= 5) return 1;
  return kEdgeMasks[size][dy + size][dx + size] == '1';
}

// Reads bit 1 and writes bit 0, so a fresh mark is never taken for a glyph pixel and the edge
// doesn't spread as the scan goes on.
void MarkCellEdges8(std::uint8_t* cell, int pitch, int width, int height, int edgeSize) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (cell[y * pitch + x] & 2)
        ForEdgeNeighbours(x, y, width, height, edgeSize,
                          [&](int nx, int ny) { cell[ny * pitch + nx] |= 1; });
}

void MarkCellEdges16(std::uint16_t* cell, int pitchInPixels, int width, int height, int edgeSize) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int g = cell[y * pitchInPixels + x] & 0xFF;
      if (g == 0) continue;
      ForEdgeNeighbours(x, y, width, height, edgeSize, [&](int nx, int ny) {
        std::uint16_t& p = cell[ny * pitchInPixels + nx];
        // Keeps the maximum, so the order of visits doesn't matter: with g = 0x80, 0x4010 becomes
        // 0x8010 and 0x9010 stays.
        if ((p >> 8) < g) p = static_cast<std::uint16_t>((p & 0xFF) | (g << 8));
      });
    }
}

int FontDibBitCount(int fontType) {
  static const int kBits[4] = {1, 8, 8, 16};
  return kBits[fontType & 3];
}

FontCacheLayout DibFontCacheLayout(int cellWidth, int fontType) {
  FontCacheLayout layout{};
  layout.cellCount =
      std::clamp(327680 / (cellWidth * cellWidth), kFontDibCellMin, kFontCellMax);
  layout.width = cellWidth;
  layout.height = layout.cellCount * cellWidth;
  if (layout.height > kFontDibCacheHeightMax) {
    // Types with 8 or 16 bits fold the tall column into several: width 16 gives 1280 cells and
    // height 20480, which becomes 32 x 10240. Type 0 keeps one column and gives up cells instead,
    // 1024 of them here.
    if ((fontType & 3) != 0) {
      while (layout.height > kFontDibCacheHeightMax) {
        layout.width *= 2;
        layout.height /= 2;
      }
    } else {
      layout.cellCount = kFontDibCacheHeightMax / cellWidth;
      layout.height = layout.cellCount * cellWidth;
    }
  }
  // Rounds down: at cell width 19, 907 cells are 17233 high, halved to 8616, which holds 453 a
  // column and 906 in two.
  layout.cellsPerColumn = layout.height / cellWidth;
  // Halving may leave a column a cell short: never count cells the cache cannot hold.
  layout.cellCount =
      std::min(layout.cellCount, layout.cellsPerColumn * (layout.width / cellWidth));
  return layout;
}

FontCacheLayout TextureFontCacheLayout(int cellWidth) {
  FontCacheLayout layout{0, 512, 512, 0};
  auto cells = [&] { return (layout.width / cellWidth) * (layout.height / cellWidth); };
  // Doubles width first, then whichever side is behind. Cell width 264 goes from 1 cell to 3, 9
  // and then 21, ending at 2048 x 1024.
  while (cells() < 10) {
    if (layout.height < layout.width)
      layout.height *= 2;
    else
      layout.width *= 2;
  }
  layout.cellCount = std::min(cells(), kFontCellMax);
  layout.cellsPerColumn = layout.height / cellWidth;
  return layout;
}
