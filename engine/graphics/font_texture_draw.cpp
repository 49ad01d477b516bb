// Glyphs of fonts whose glyphs live in a texture cache, drawn by the 3D side: each glyph is the
// whole cache graph drawn through a drawing area narrowed to the glyph's box, with the text
// colour as the brightness, over its edge drawn the same way in the edge colour.
#include <algorithm>

#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw3d/draw_calls.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_settings.h"
#include "graphics/font.h"
#include "image/color_format.h"

namespace {

// A screen colour as the 0xRRGGBB brightness that tints the white glyphs into it.
std::uint32_t BrightnessOf(std::uint32_t color) {
  int red = 0;
  int green = 0;
  int blue = 0;
  SplitColorInFormat(&g_screenColorFormat, color, &red, &green, &blue);
  return static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}

// Narrows the drawing area to the box within `area`; false when nothing of it is left.
bool NarrowDrawArea(int left, int top, int right, int bottom, const RECT& area) {
  left = std::max<int>(left, area.left);
  top = std::max<int>(top, area.top);
  right = std::min<int>(right, area.right);
  bottom = std::min<int>(bottom, area.bottom);
  if (left >= right || top >= bottom) return false;
  SetDrawRegionBody(left, top, right, bottom);
  return !g_drawState.drawAreaEmpty;
}

// The cache graph turned a quarter clockwise, so that its glyph of the given height at
// (cellLeft, cellTop) lands with its box's top-left at (x, y): the glyph's bottom row becomes
// the box's left column. Graph point (u, v) lands at (x + cellTop + height − v, y + u − cellLeft);
// the quad takes its corners as given, so the half-pixel shift is made here.
int PutTurnedCache(int graph, int cellLeft, int cellTop, int height, int x, int y) {
  int width = 0;
  int graphHeight = 0;
  if (QueryGraphSizeBody(graph, &width, &graphHeight) == -1) return -1;
  const float right = static_cast<float>(x + cellTop + height) - 0.5f;
  const float top = static_cast<float>(y - cellLeft) - 0.5f;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(graphHeight);
  return PutModiGraph3D(right, top, right, top + w, right - h, top, right - h, top + w, graph, 1);
}

}  // namespace

TextureStringState BeginTextureString() {
  const TextureStringState saved{g_drawState.drawArea,   g_drawState.requestedDrawArea,
                                 g_drawState.brightness, g_drawState.blendGraph,
                                 g_drawState.blendBorderParam, g_drawState.blendBorderRange};
  SetBlendGraphSourceBody(-1, saved.blendBorderParam, saved.blendBorderRange);
  return saved;
}

void EndTextureString(const TextureStringState& saved) {
  const RECT& a = saved.drawArea;
  SetDrawRegionBody(a.left, a.top, a.right, a.bottom);
  g_drawState.requestedDrawArea = saved.requestedDrawArea;
  SetBrightnessBody(saved.brightness);
  SetBlendGraphSourceBody(saved.blendGraph, saved.blendBorderParam, saved.blendBorderRange);
}

int DrawGlyphFromTexture(FontData* font, const FontGlyphCell* cell, int x, int y, int vertical,
                         std::uint32_t color, std::uint32_t edgeColor, const RECT& area) {
  const int cellLeft = FontCellLeft(cell->index, font->cellsPerColumn, font->cellWidth);
  const int cellTop = FontCellTop(cell->index, font->cellsPerColumn, font->cellWidth);
  // The glyph's box; vertical glyphs are placed down the page, turned.
  const int left = vertical ? x + font->cellHeight - cell->yOffset - cell->height : x + cell->xOffset;
  const int top = vertical ? y + cell->xOffset : y + cell->yOffset;
  const int boxWidth = vertical ? cell->height : cell->width;
  const int boxHeight = vertical ? cell->width : cell->height;
  if (!NarrowDrawArea(left, top, left + boxWidth, top + boxHeight, area)) return 0;

  const auto put = [&](int graph) {
    return vertical ? PutTurnedCache(graph, cellLeft, cellTop, cell->height, left, top)
                    : PutGraphBody(left - cellLeft, top - cellTop, graph, 1);
  };
  int result = 0;
  if (font->fontType & kFontEdgeBit) {
    SetBrightnessBody(BrightnessOf(edgeColor));
    if (put(font->edgeCacheGraph) == -1) result = -1;
  }
  SetBrightnessBody(BrightnessOf(color));
  if (put(font->cacheGraph) == -1) result = -1;
  return result;
}
