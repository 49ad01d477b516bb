// Measuring strings and drawing their cached glyphs: copied into a surface, or for a texture
// cache drawn glyph by glyph by the 3D side.
#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw2d/lock_hold.h"
#include "graphics/font.h"
#include "image/color_format.h"

namespace {

// The keys of one batch of new glyphs, shared by every font.
std::uint32_t g_glyphBatch[kFontBatchMax];

// What the font's cache holds a character as: its code point, or the missing glyph for bytes
// that are no character.
std::uint32_t GlyphKey(const TextChar& c) {
  return c.code == kNoCodePoint ? kMissingGlyphKey : static_cast<std::uint32_t>(c.code);
}

// Calls visit(key) for each character of the text.
template <typename Visit>
void ForEachGlyphKey(const TextSpan& text, Visit visit) {
  ForEachTextChar(text, [&](const TextChar& c) { visit(GlyphKey(c)); });
}

// Scales each channel by the matching byte of the brightness, red highest: 200 at 0x80 becomes 200
// * 128 / 255 = 100. Full brightness returns the colour untouched, avoiding a round trip through
// the format.
std::uint32_t Brighten(std::uint32_t color) {
  const std::uint32_t b = g_drawState.brightness & 0xFFFFFF;
  if (b == 0xFFFFFF) return color;
  int red = 0;
  int green = 0;
  int blue = 0;
  SplitColorInFormat(&g_screenColorFormat, color, &red, &green, &blue);
  return MakeColorInFormat(&g_screenColorFormat, red * static_cast<int>((b >> 16) & 0xFF) / 255,
                           green * static_cast<int>((b >> 8) & 0xFF) / 255,
                           blue * static_cast<int>(b & 0xFF) / 255);
}

bool IsCached(const FontData* font, std::uint32_t key) {
  return FindGlyphCell(&font->lookup, key) != -1;
}

// The cell of the key, rendered now when the cache lost it; null when it cannot be rendered.
const FontGlyphCell* CellOf(FontData* font, int handle, std::uint32_t key) {
  const int cell = FindGlyphCell(&font->lookup, key);
  if (cell != -1) return &font->cells[cell];
  return RenderGlyphs(handle, 1, &key);
}

// Renders, in one batch, the characters of the string the cache does not hold: at most 256, and
// fewer than the cells, so that the batch never evicts its own glyphs.
void RenderMissingGlyphs(FontData* font, int handle, const TextSpan& text) {
  ReleaseHeldLocks();
  const int limit = std::min(kFontBatchMax, font->cellCount - 1);
  int count = 0;
  ForEachGlyphKey(text, [&](std::uint32_t key) {
    if (count >= limit || IsCached(font, key)) return;
    if (std::find(g_glyphBatch, g_glyphBatch + count, key) != g_glyphBatch + count) return;
    g_glyphBatch[count++] = key;
  });
  if (count > 0) RenderGlyphs(handle, count, g_glyphBatch);
}

}  // namespace

int FontCacheStringDraw(int draw, int x, int y, const TextSpan& text, std::uint32_t color,
                        IDirectDrawSurface7* surface, std::uint8_t* alpha, int alphaPitch,
                        const RECT* clip, int bitDepth, int transparent, int handle,
                        std::uint32_t edgeColor, int vertical, SIZE* size) {
  if (!g_display.directDraw) return -1;
  FontData* font = GetFontData(handle);
  if (!font) return -1;
  color = Brighten(color);
  edgeColor = Brighten(edgeColor);
  if (size) *size = SIZE{0, 0};
  if (!text.bytes || text.length == 0) return 0;

  RenderMissingGlyphs(font, handle, text);

  int width = 0;
  bool failed = false;
  if (!draw) {
    ForEachGlyphKey(text, [&](std::uint32_t key) {
      const FontGlyphCell* cell = failed ? nullptr : CellOf(font, handle, key);
      if (!cell) {
        failed = true;
        return;
      }
      width += cell->advance + font->spacing;
    });
  } else if (font->textureCache) {
    // The glyphs are cut by the drawing area in force; clip is the 2D copy's alone.
    const TextureStringState saved = BeginTextureString();
    ForEachGlyphKey(text, [&](std::uint32_t key) {
      const FontGlyphCell* cell = failed ? nullptr : CellOf(font, handle, key);
      if (!cell) {
        failed = true;
        return;
      }
      if (!IsFontSpace(key) && cell->width && cell->height &&
          DrawGlyphFromTexture(font, cell, vertical ? x : x + width, vertical ? y + width : y,
                               vertical, color, edgeColor, saved.drawArea) == -1)
        failed = true;
      width += cell->advance + font->spacing;
    });
    EndTextureString(saved);
  } else {
    if (!surface) return -1;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)))
      return WriteLog("描画先サーフェスのロックに失敗しました in FontCacheStringDraw\n");
    const int depth =
        desc.ddpfPixelFormat.dwRGBBitCount ? static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount)
                                           : bitDepth;
    FontGlyphTarget target{static_cast<std::uint8_t*>(desc.lpSurface),
                           static_cast<int>(desc.lPitch),
                           depth,
                           &g_screenColorFormat,
                           alpha,
                           alphaPitch,
                           0,
                           0,
                           static_cast<int>(desc.dwWidth),
                           static_cast<int>(desc.dwHeight)};
    if (clip) {
      target.clipLeft = std::max<int>(target.clipLeft, clip->left);
      target.clipTop = std::max<int>(target.clipTop, clip->top);
      target.clipRight = std::min<int>(target.clipRight, clip->right);
      target.clipBottom = std::min<int>(target.clipBottom, clip->bottom);
    }
    ForEachGlyphKey(text, [&](std::uint32_t key) {
      const FontGlyphCell* cell = failed ? nullptr : CellOf(font, handle, key);
      if (!cell) {
        failed = true;
        return;
      }
      if (!IsFontSpace(key) && cell->width > 0 && cell->height > 0) {
        const FontGlyphSource glyph{
            font->dibBits,
            font->dibPitch,
            font->fontType,
            FontCellLeft(cell->index, font->cellsPerColumn, font->cellWidth),
            FontCellTop(cell->index, font->cellsPerColumn, font->cellWidth),
            cell->width,
            cell->height};
        if (vertical)
          ComposeFontGlyph(glyph, target, x + font->cellHeight - cell->yOffset - cell->height,
                           y + width + cell->xOffset, 1, color, edgeColor, transparent);
        else
          ComposeFontGlyph(glyph, target, x + width + cell->xOffset, y + cell->yOffset, 0, color,
                           edgeColor, transparent);
      }
      width += cell->advance + font->spacing;
    });
    surface->Unlock(nullptr);
  }
  if (failed) return -1;
  if (size) *size = vertical ? SIZE{font->cellHeight, width} : SIZE{width, font->cellHeight};
  return width;
}
