// The texture cache of fonts: the choice of it, and glyphs built in the font's work image and
// written into the cache graph.
#include <cstring>

#include "draw2d/display.h"
#include "draw3d/direct3d_context.h"
#include "graphics/font.h"
#include "graphics/font_outline.h"
#include "graphics/graph.h"

namespace {

bool IsLayout16(const ColorFormat& f, std::uint32_t alpha, std::uint32_t red, std::uint32_t green,
                std::uint32_t blue) {
  return f.ColorBitDepth == 16 && f.AlphaBitMask == alpha && f.RedBitMask == red &&
         f.GreenBitMask == green && f.BlueBitMask == blue;
}

}  // namespace

// The cache graph is drawn by the 3D side only, so the cache needs 3D drawing in use, graphs
// kept in textures, and the two 16-bit layouts the glyph alpha is built for: A4R4G4B4 for
// smoothed glyphs, A1R5G5B5 for the others.
int TextureFontCacheUsable() {
  if (g_graphSystem.settings.useTextures != 1) return 0;
  if (!g_graphSystem.drawing3D || g_display.systemMemoryScreen) return 0;
  const SurfaceFormatRequest alpha = FontCacheTextureRequest(kFontAntialiasBit);
  const SurfaceFormatRequest test = FontCacheTextureRequest(0);
  return IsLayout16(g_d3d.formats[TextureFormatSlotFor(&alpha)].format, 0xF000, 0x0F00, 0x00F0,
                    0x000F) &&
         IsLayout16(g_d3d.formats[TextureFormatSlotFor(&test)].format, 0x8000, 0x7C00, 0x03E0,
                    0x001F);
}

SurfaceFormatRequest FontCacheTextureRequest(int fontType) {
  const std::uint8_t smooth = (fontType & kFontAntialiasBit) ? 1 : 0;
  return SurfaceFormatRequest{1, smooth, 0, 0, static_cast<std::uint8_t>(!smooth), 16};
}

// The glyph's coverage is gathered in the work image itself, 16 bits a pixel over the glyph
// half (low byte glyph, high byte edge, as a type 3 DIB cell), then turned in place into white
// pixels whose alpha is the coverage: the glyph half from the low byte, the edge half beside it
// from the high byte.
int RenderGlyphToTexture(FontData* font, HDC dc, const TEXTMETRICW& metrics, FontGlyphCell* cell,
                         std::uint32_t key) {
  GraphImage& work = font->workImage;
  std::memset(work.pixels, 0, static_cast<std::size_t>(work.pitch) * work.height);
  const bool edge = font->fontType & kFontEdgeBit;
  const int inset = edge ? font->edgeSize : 0;
  const int side = font->cellWidth;
  const int pitch = work.pitch / 2;  // in pixels
  auto* pixels = static_cast<std::uint16_t*>(work.pixels);
  const UINT format = (font->fontType & kFontAntialiasBit) ? GGO_GRAY4_BITMAP : GGO_BITMAP;
  RenderOutlineGlyph(dc, metrics, cell, key, format, side - 2 * inset,
                     reinterpret_cast<std::uint8_t*>(pixels + inset * pitch + inset), work.pitch,
                     2);
  if (cell->width == 0 || cell->height == 0) return 0;  // nothing of it is ever drawn
  if (edge)
    MarkCellEdges16(pixels, pitch, cell->width + 2 * inset, cell->height + 2 * inset,
                    font->edgeSize);

  for (int y = 0; y < side; ++y) {
    std::uint16_t* row = pixels + y * pitch;
    for (int x = 0; x < side; ++x) {
      const std::uint16_t coverage = row[x];
      row[x] = static_cast<std::uint16_t>(PackColor(&work.format, 255, 255, 255, coverage & 0xFF));
      if (edge)
        row[side + x] =
            static_cast<std::uint16_t>(PackColor(&work.format, 255, 255, 255, coverage >> 8));
    }
  }
  const int left = FontCellLeft(cell->index, font->cellsPerColumn, side);
  const int top = FontCellTop(cell->index, font->cellsPerColumn, side);
  const PixelRect glyphHalf{0, 0, side, side};
  int result = WriteImageRectToGraph(&work, nullptr, &glyphHalf, left, top, font->cacheGraph, 0);
  if (edge && result != -1) {
    const PixelRect edgeHalf{side, 0, 2 * side, side};
    result = WriteImageRectToGraph(&work, nullptr, &edgeHalf, font->cacheWidth + left, top,
                                   font->cacheGraph, 0);
  }
  if (result == -1) {
    // The cell holds what was there before: it must not be drawn.
    cell->width = 0;
    cell->height = 0;
  }
  return result;
}
