// Measuring strings and drawing their cached glyphs: copied into a surface, or for a texture
// cache drawn glyph by glyph by the 3D side.
#include <algorithm>
#include <cstring>

#include "core/fatal.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "graphics/font.h"
#include "image/color_format.h"

namespace {

// The codes of one batch of new glyphs, shared by every font.
std::uint8_t g_glyphBatch[kFontBatchMax * 3];

// Calls visit(character) for each character of the first `length` bytes of text.
template <typename Visit>
void ForEachFontChar(const char* text, int length, int charSetIndex, Visit visit) {
  // Splits one character at a time, so strings of any length need no buffer. A lead byte before
  // the zero advances by one, and the next split then meets the zero and ends the walk.
  int position = 0;
  FontChar c{};
  while (position < length && SplitFontString(text + position, length - position, charSetIndex,
                                              &c, 1) == 1) {
    visit(c);
    position += c.bytes[1] ? 2 : 1;
  }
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

// The cell of the character, rendered now when the cache lost it.
const FontGlyphCell* CellOf(FontData* font, int handle, const FontChar& c) {
  // The table is indexed directly by the 16-bit code. A render here may take over another
  // character's cell, so use the returned cell before asking for the next.
  const FontLookupEntry& entry = font->lookup[c.code];
  if (entry.cached) return entry.cell;
  const FontGlyphCell* cell = RenderGlyphs(handle, 1, c.bytes);
  if (!cell) FatalStop("テキストキャッシュの作成に失敗しました");
  return cell;
}

// Renders, in one batch, the characters of the string the cache does not hold: at most 256, and
// fewer than the cells, so that the batch never evicts its own glyphs.
void RenderMissingGlyphs(FontData* font, int handle, const char* text, int length) {
  // A cache of 20 cells takes batches of 19, one of 1024 cells takes 256. Characters beyond the
  // limit are left to CellOf.
  const int limit = std::min(kFontBatchMax, font->cellCount - 1);
  int count = 0;
  ForEachFontChar(text, length, font->charSetIndex, [&](const FontChar& c) {
    if (count >= limit || font->lookup[c.code].cached) return;
    // Nothing is marked as cached until the batch is rendered, so repeats must be caught here:
    // "AAB" yields two entries.
    for (int i = 0; i < count; ++i)
      if (std::memcmp(g_glyphBatch + i * 3, c.bytes, 3) == 0) return;
    std::memcpy(g_glyphBatch + count * 3, c.bytes, 3);
    ++count;
  });
  // The batch may still evict cells that this string already had cached; CellOf renders those
  // again when they are reached.
  if (count > 0) RenderGlyphs(handle, count, g_glyphBatch);
}

}  // namespace

// Measures or draws a string and returns its extent along the writing direction, 0 for empty text
// and -1 on failure. Missing glyphs are rendered first, then one of three passes advances through
// the characters: measuring, texture drawing or copying into the locked surface. All three add the
// same advances, so measured and drawn lengths agree.
int FontCacheStringDraw(int draw, int x, int y, const char* text, std::uint32_t color,
                        IDirectDrawSurface7* surface, std::uint8_t* alpha, int alphaPitch,
                        const RECT* clip, int bitDepth, int transparent, int handle,
                        std::uint32_t edgeColor, int length, int vertical, SIZE* size) {
  if (!g_display.directDraw) return -1;
  FontData* font = GetFontData(handle);
  if (!font) return -1;
  color = Brighten(color);
  edgeColor = Brighten(edgeColor);
  // Cleared before the early returns below, so empty text and later failures report a zero size.
  if (size) *size = SIZE{0, 0};
  if (!text || !text[0]) return 0;
  const int whole = static_cast<int>(std::strlen(text));
  // A negative length means the whole string, and a longer one is cut to it.
  if (length < 0 || length > whole) length = whole;

  RenderMissingGlyphs(font, handle, text, length);

  int width = 0;
  if (!draw) {
    ForEachFontChar(text, length, font->charSetIndex, [&](const FontChar& c) {
      // Advances are known only once a glyph is rendered, so measuring fills the cache too.
      // Spacing follows the last character as well: two advances of 8 with spacing 2 give 20.
      width += CellOf(font, handle, c)->advance + font->spacing;
    });
  } else if (font->textureCache) {
    // The glyphs are cut by the drawing area in force; clip is the 2D copy's alone.
    const TextureStringState saved = BeginTextureString();
    // A failure is only noted, so that EndTextureString still gets the saved state before the
    // function returns.
    int failed = 0;
    ForEachFontChar(text, length, font->charSetIndex, [&](const FontChar& c) {
      const FontGlyphCell* cell = CellOf(font, handle, c);
      // Spaces and empty cells draw nothing but still move the position by their advance.
      if (!IsFontSpace(c.code) && cell->width && cell->height &&
          DrawGlyphFromTexture(font, cell, vertical ? x : x + width, vertical ? y + width : y,
                               vertical, color, edgeColor, saved.drawArea) == -1)
        failed = 1;
      width += cell->advance + font->spacing;
    });
    EndTextureString(saved);
    if (failed) return -1;
  } else {
    if (!surface) return -1;
    DDSURFACEDESC2 desc{};
    // Lock requires the structure's size to be filled in beforehand.
    desc.dwSize = sizeof desc;
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)))
      FatalStop("描画先サーフェスのロックに失敗しました in FontCacheStringDraw");
    // The surface's own depth wins; the caller's value serves only when the description reports 0.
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
    // The clip starts as the whole surface and can only shrink, because the pixels are written
    // straight to memory.
    if (clip) {
      target.clipLeft = std::max<int>(target.clipLeft, clip->left);
      target.clipTop = std::max<int>(target.clipTop, clip->top);
      target.clipRight = std::min<int>(target.clipRight, clip->right);
      target.clipBottom = std::min<int>(target.clipBottom, clip->bottom);
    }
    ForEachFontChar(text, length, font->charSetIndex, [&](const FontChar& c) {
      const FontGlyphCell* cell = CellOf(font, handle, c);
      if (!IsFontSpace(c.code) && cell->width > 0 && cell->height > 0) {
        // The cell's place is computed from its index by the same helpers RenderGlyphs uses, so
        // reader and writer must keep the same layout values.
        const FontGlyphSource glyph{
            font->dibBits,
            font->dibPitch,
            font->fontType,
            FontCellLeft(cell->index, font->cellsPerColumn, font->cellWidth),
            FontCellTop(cell->index, font->cellsPerColumn, font->cellWidth),
            cell->width,
            cell->height};
        // After the quarter turn, the distance from the top becomes the distance from the right.
        // With a cell height of 16, yOffset 3 and height 10, the box starts at x + 3 and leaves 3
        // columns free on its right.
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
  // Vertical text runs downwards, so the accumulated width is reported as the height.
  if (size) *size = vertical ? SIZE{font->cellHeight, width} : SIZE{width, font->cellHeight};
  return width;
}
