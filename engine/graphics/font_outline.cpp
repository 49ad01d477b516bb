// Glyphs fetched from GDI as outline bitmaps.
#include "graphics/font_outline.h"

#include <algorithm>

#include "core/fatal.h"
#include "core/memory.h"

namespace {

// A FIXED holds its fraction first and its whole part second, so {0, 1} is 1.0 and GDI neither
// scales nor turns the glyph.
const MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// GDI wants a double-byte character with its lead byte in the high half.
UINT GdiCharCode(const std::uint8_t* bytes) {
  // A zero second byte marks a single-byte character: 0x41, 0x00 gives 0x41, while 0x82, 0xA0
  // gives 0x82A0.
  return bytes[1] ? static_cast<UINT>((bytes[0] << 8) | bytes[1]) : bytes[0];
}

}  // namespace

void RenderOutlineGlyph(HDC dc, const TEXTMETRICA& metrics, FontGlyphCell* cell,
                        const std::uint8_t* bytes, UINT format, int room, std::uint8_t* out,
                        int pitch, int pixelBytes) {
  GLYPHMETRICS gm{};
  const UINT code = GdiCharCode(bytes);
  // The key has the first byte in its low half, the reverse of the GDI code: 0x82, 0xA0 gives
  // 0xA082 here.
  const std::uint16_t key = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
  if (IsFontSpace(key)) {
    GetGlyphOutlineA(dc, code, GGO_METRICS, &gm, 0, nullptr, &kIdentity);
    cell->advance = static_cast<std::int16_t>(gm.gmCellIncX);
    return;
  }
  // With no buffer, GDI only reports the bytes it needs and fills in the metrics.
  const DWORD size = GetGlyphOutlineA(dc, code, format, &gm, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR) FatalStop("GetGlyphOutline 関数が失敗しました");
  cell->advance = static_cast<std::int16_t>(gm.gmCellIncX);
  cell->xOffset = static_cast<std::int16_t>(gm.gmptGlyphOrigin.x);
  // GDI measures the origin upwards from the baseline, the cell downwards from its top: an ascent
  // of 20 and an origin of 15 give 5.
  cell->yOffset = static_cast<std::int16_t>(metrics.tmAscent - gm.gmptGlyphOrigin.y);
  if (size == 0) return;  // nothing to see (a control character)

  // Rows of both forms are padded to four bytes: one bit a pixel, or one byte a level.
  const bool bits = format == GGO_BITMAP;
  // A glyph 33 pixels wide takes 8 bytes a row as bits and 36 as levels.
  const int bitmapPitch = bits ? (static_cast<int>(gm.gmBlackBoxX) + 31) / 32 * 4
                               : (static_cast<int>(gm.gmBlackBoxX) + 3) & ~3;
  const std::size_t bufferSize = size + static_cast<std::size_t>(bitmapPitch) * 2;
  auto* buffer = static_cast<std::uint8_t*>(PELTO_ALLOC_ZEROED(bufferSize));
  if (!buffer) FatalStop("アンチエイリアス文字取得用バッファの確保に失敗しました");
  if (GetGlyphOutlineA(dc, code, format, &gm, size, buffer, &kIdentity) == GDI_ERROR)
    FatalStop("GetGlyphOutline 関数が失敗しました");
  const int width = std::min(static_cast<int>(gm.gmBlackBoxX), room);
  const int height = std::min(static_cast<int>(gm.gmBlackBoxY), room);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* row = buffer + y * bitmapPitch;
      // The leftmost pixel is the high bit: x = 10 tests 0x20 in byte 1.
      const std::uint8_t v = bits ? ((row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0)
                                  : FontCoverageValue(row[x]);
      out[y * pitch + x * pixelBytes] = v;
    }
  FreeTracked(buffer);
  cell->width = static_cast<std::int16_t>(width);
  cell->height = static_cast<std::int16_t>(height);
}
