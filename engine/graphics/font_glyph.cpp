// Rendering glyphs into the cells of a font's cache: GetGlyphOutlineW's graded bitmaps for the
// anti-aliased types, ExtTextOutW into the DIB for the others, each by the glyph's index in the
// font, so that every key (a code point, or the missing glyph) draws the same way.
#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "graphics/font.h"
#include "graphics/font_outline.h"

namespace {

// Takes the next cell for the key, dropping what it held before.
FontGlyphCell* TakeCell(FontData* font, std::uint32_t key) {
  FontGlyphCell* cell = &font->cells[font->nextCell];
  if (cell->inUse) DropGlyphKey(&font->lookup, cell->key);
  PutGlyphCell(&font->lookup, key, font->nextCell);
  cell->key = key;
  cell->inUse = 1;
  cell->xOffset = cell->yOffset = cell->advance = cell->width = cell->height = 0;
  return cell;
}

// A graded glyph into a DIB cell of type 2 or 3, its top-left `inset` pixels into the cell.
void RenderGradedGlyph(FontData* font, HDC dc, const TEXTMETRICW& metrics, FontGlyphCell* cell,
                       std::uint32_t key, std::uint8_t* cellBits, int inset) {
  const bool wide = font->fontType & kFontEdgeBit;  // type 3 keeps 16 bits a pixel
  const int pixelBytes = wide ? 2 : 1;
  for (int y = 0; y < font->cellWidth; ++y)
    std::memset(cellBits + y * font->dibPitch, 0,
                static_cast<std::size_t>(font->cellWidth) * pixelBytes);
  // Type 3: the coverage goes to the low byte.
  RenderOutlineGlyph(dc, metrics, cell, key, GGO_GRAY4_BITMAP, font->cellWidth - 2 * inset,
                     cellBits + inset * font->dibPitch + inset * pixelBytes, font->dibPitch,
                     pixelBytes);
  if (wide)
    MarkCellEdges16(reinterpret_cast<std::uint16_t*>(cellBits), font->dibPitch / 2,
                    cell->width + 2 * inset, cell->height + 2 * inset, font->edgeSize);
}

// A glyph of type 0 or 1 written by GDI into the DIB cell at (left, top). Its ink may start
// left of the pen and end past the advance: the cell holds all of it, its offset saying where
// the ink starts.
void RenderTextGlyph(FontData* font, HDC dc, FontGlyphCell* cell, std::uint32_t key, int left,
                     int top, int inset) {
  WORD index = FontGlyphIndex(dc, key);
  SIZE extent{};
  GetTextExtentPointI(dc, &index, 1, &extent);
  GLYPHMETRICS gm{};
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  const bool measured = GetGlyphOutlineW(dc, index, GGO_METRICS | GGO_GLYPH_INDEX, &gm, 0,
                                         nullptr, &identity) != GDI_ERROR;
  const int room = font->cellWidth - 2 * inset;
  const int before = measured ? std::clamp<int>(-gm.gmptGlyphOrigin.x, 0, room) : 0;
  const int after = measured ? std::max<int>(extent.cx, gm.gmptGlyphOrigin.x +
                                                            static_cast<int>(gm.gmBlackBoxX))
                             : extent.cx;
  // The whole cell is painted with the background, so nothing of the glyph it held stays.
  const RECT box{left, top, left + font->cellWidth, top + font->cellWidth};
  ExtTextOutW(dc, left + inset + before, top + inset, ETO_OPAQUE | ETO_CLIPPED | ETO_GLYPH_INDEX,
              &box, reinterpret_cast<LPCWSTR>(&index), 1, nullptr);
  GdiFlush();
  cell->advance = static_cast<std::int16_t>(extent.cx);
  cell->xOffset = static_cast<std::int16_t>(-before);
  cell->width = static_cast<std::int16_t>(std::min<int>(before + after, room));
  cell->height = static_cast<std::int16_t>(std::min<int>(extent.cy, room));
  if (font->fontType & kFontEdgeBit)
    MarkCellEdges8(font->dibBits + top * font->dibPitch + left, font->dibPitch,
                   cell->width + 2 * inset, cell->height + 2 * inset, font->edgeSize);
}

}  // namespace

FontGlyphCell* RenderGlyphs(int handle, int count, const std::uint32_t* keys) {
  FontData* font = GetFontData(handle);
  if (!font || count <= 0 || font->cellCount <= 0) return nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    WriteLog("テキストキャッシュサーフェスのＤＣの取得に失敗しました\n");
    return nullptr;
  }
  HGDIOBJ oldBitmap = font->cacheDib ? SelectObject(dc, font->cacheDib) : nullptr;
  HGDIOBJ oldFont = SelectObject(dc, font->font);
  HPALETTE oldPalette = font->dibPalette ? SelectPalette(dc, font->dibPalette, FALSE) : nullptr;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  if (!font->textureCache) {
    // The colour table's white is index 1 of the 1-bit DIB and index 3 of the 8-bit one, its
    // blue index 1.
    SetTextColor(dc, font->fontType == 1 || font->fontType == 0 ? RGB(255, 255, 255)
                                                               : RGB(0, 0, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
  }
  const int inset = (font->fontType & kFontEdgeBit) ? font->edgeSize : 0;

  FontGlyphCell* cell = nullptr;
  for (int i = 0; i < count; ++i) {
    cell = TakeCell(font, keys[i]);
    if (font->textureCache) {
      RenderGlyphToTexture(font, dc, metrics, cell, keys[i]);
    } else {
      const int left = FontCellLeft(cell->index, font->cellsPerColumn, font->cellWidth);
      const int top = FontCellTop(cell->index, font->cellsPerColumn, font->cellWidth);
      if (font->fontType & kFontAntialiasBit) {
        const int pixelBytes = (font->fontType & kFontEdgeBit) ? 2 : 1;
        RenderGradedGlyph(font, dc, metrics, cell, keys[i],
                          font->dibBits + top * font->dibPitch + left * pixelBytes, inset);
      } else {
        RenderTextGlyph(font, dc, cell, keys[i], left, top, inset);
      }
    }
    if (font->fontType & kFontEdgeBit) {
      cell->advance = static_cast<std::int16_t>(cell->advance + 2 * inset);
      if (cell->width || cell->height) {
        cell->width = static_cast<std::int16_t>(cell->width + 2 * inset);
        cell->height = static_cast<std::int16_t>(cell->height + 2 * inset);
      }
    }
    font->nextCell = (font->nextCell + 1) % font->cellCount;
  }

  if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
  SelectObject(dc, oldFont);
  if (oldBitmap) SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  return cell;
}
