// Glyphs fetched from GDI as outline bitmaps, by glyph index.
#include "graphics/font_outline.h"

#include <usp10.h>

#include <algorithm>

#include "core/log.h"
#include "core/memory.h"
#include "core/utf8.h"

namespace {

// Each entry is a FIXED written as {fraction, whole}, so {0, 1} is 1.0 and the glyphs come neither
// scaled nor turned.
const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// A character past U+FFFF: the glyph calls take one UTF-16 unit, so its surrogate pair goes
// through Uniscribe's shaping, which maps the pair to the font's glyph.
WORD SupplementaryGlyphIndex(HDC dc, std::uint32_t key) {
  char16_t pair[2];
  // Anything that does not encode to exactly two units falls back to glyph 0.
  if (EncodeUtf16(key, pair) != 2) return 0;
  const auto* units = reinterpret_cast<const WCHAR*>(pair);
  // ScriptItemize is allowed two items and adds a closing one after them, hence three entries.
  SCRIPT_ITEM items[3];
  int itemCount = 0;
  if (FAILED(ScriptItemize(units, 2, 2, nullptr, nullptr, items, &itemCount)) || itemCount != 1)
    return 0;
  SCRIPT_CACHE cache = nullptr;
  WORD glyphs[4] = {};
  WORD clusters[2] = {};
  SCRIPT_VISATTR attributes[4] = {};
  int glyphCount = 0;
  const HRESULT shaped = ScriptShape(dc, &cache, units, 2, 4, &items[0].a, glyphs, clusters,
                                     attributes, &glyphCount);
  // Shaping may fill the cache even when it fails, so it is freed before the result is looked at.
  ScriptFreeCache(&cache);
  // A pair shaped into several glyphs cannot be named by one index, so it counts as missing too.
  return SUCCEEDED(shaped) && glyphCount == 1 ? glyphs[0] : 0;
}

}  // namespace

WORD FontGlyphIndex(HDC dc, std::uint32_t key) {
  if (key == kMissingGlyphKey) return 0;
  if (key >= 0x10000) return SupplementaryGlyphIndex(dc, key);
  const WCHAR unit = static_cast<WCHAR>(key);
  WORD index = 0;
  // The flag makes GDI report a character the font lacks as 0xFFFF, which is turned into 0 here,
  // the same index as for kMissingGlyphKey.
  if (GetGlyphIndicesW(dc, &unit, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) != 1 ||
      index == 0xFFFF)
    return 0;
  return index;
}

// Asks GDI twice, first for the metrics and buffer size, then for the bitmap, and copies what fits
// into the caller's cell. Width and height are set last, so each early return leaves them as the
// caller had them; TakeCell zeroes them beforehand, which marks the cell as having nothing to
// draw.
void RenderOutlineGlyph(HDC dc, const TEXTMETRICW& metrics, FontGlyphCell* cell,
                        std::uint32_t key, UINT format, int room, std::uint8_t* out, int pitch,
                        int pixelBytes) {
  GLYPHMETRICS gm{};
  const UINT index = FontGlyphIndex(dc, key);
  if (IsFontSpace(key)) {
    GetGlyphOutlineW(dc, index, GGO_METRICS | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity);
    cell->advance = static_cast<std::int16_t>(gm.gmCellIncX);
    return;
  }
  const DWORD size =
      GetGlyphOutlineW(dc, index, format | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR) {
    WriteLog("GetGlyphOutline 関数が失敗しました\n");
    return;
  }
  cell->advance = static_cast<std::int16_t>(gm.gmCellIncX);
  cell->xOffset = static_cast<std::int16_t>(gm.gmptGlyphOrigin.x);
  // The origin is measured up from the baseline and the cell down from its top: with an ascent of
  // 20 and an origin of 15, the glyph starts 5 rows down.
  cell->yOffset = static_cast<std::int16_t>(metrics.tmAscent - gm.gmptGlyphOrigin.y);
  if (size == 0) return;  // nothing to see (a control character)

  // Rows of both forms are padded to four bytes: one bit a pixel, or one byte a level.
  const bool bits = format == GGO_BITMAP;
  // A row 33 pixels wide takes (33 + 31) / 32 × 4 = 8 bytes at one bit a pixel; a row 10 wide
  // takes 12 at one byte a pixel.
  const int bitmapPitch = bits ? (static_cast<int>(gm.gmBlackBoxX) + 31) / 32 * 4
                               : (static_cast<int>(gm.gmBlackBoxX) + 3) & ~3;
  const std::size_t bufferSize = size + static_cast<std::size_t>(bitmapPitch) * 2;
  auto* buffer = static_cast<std::uint8_t*>(PELTO_ALLOC_ZEROED(bufferSize));
  if (!buffer) {
    WriteLog("アンチエイリアス文字取得用バッファの確保に失敗しました\n");
    return;
  }
  if (GetGlyphOutlineW(dc, index, format | GGO_GLYPH_INDEX, &gm, size, buffer, &kIdentity) ==
      GDI_ERROR) {
    FreeTracked(buffer);
    WriteLog("GetGlyphOutline 関数が失敗しました\n");
    return;
  }
  // Only the right and bottom are cut off, so the offsets set above still hold for the part that
  // is kept.
  const int width = std::min(static_cast<int>(gm.gmBlackBoxX), room);
  const int height = std::min(static_cast<int>(gm.gmBlackBoxY), room);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* row = buffer + y * bitmapPitch;
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 with the mask 0x80 >> 2 = 0x20.
      const std::uint8_t v = bits ? ((row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0)
                                  : FontCoverageValue(row[x]);
      // With two bytes a pixel only the low one is written; the high one is left for the edge
      // coverage.
      out[y * pitch + x * pixelBytes] = v;
    }
  FreeTracked(buffer);
  cell->width = static_cast<std::int16_t>(width);
  cell->height = static_cast<std::int16_t>(height);
}
