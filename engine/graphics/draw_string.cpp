/*
 * Draws a string on the 2D side by calling the font's stringDraw callback, either on the target
 * itself or on the font's work surface. DrawString2D refuses what it cannot draw, flushes the 3D
 * side and then picks the path. The work surface path fills the surface with a background colour,
 * draws the text there, measures it and hands the result to G_DDraw_DrawGraph. For that last call
 * it changes the shared drawing state, which must be put back before returning.
 */
#include "graphics/draw_string.h"

#include <algorithm>
#include <cstring>

#include "draw2d/display.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw_state.h"
#include "draw2d/lock_hold.h"
#include "draw2d/surface2d.h"
#include "image/color_format.h"

namespace {

// A colour the text is unlikely to use, for keying the work surface's background out.
std::uint32_t UnlikelyKey(std::uint32_t color, std::size_t length) {
  // Unsigned wraparound is intended: colour 0 with 5 characters gives 0xFFFFFF96, of which the low
  // three bytes are used.
  const std::uint32_t v = 0u - color - static_cast<std::uint32_t>(length) - 101u;
  const ColorFormat& f = g_screenColorFormat;
  return MakeColorInFormat(&f, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) &
         (f.RedBitMask | f.GreenBitMask | f.BlueBitMask);
}

// Straight into the target at the window-clip origin, clipped to the draw area there.
int DrawStraight(int x, int y, const char* text, std::uint32_t color, std::uint32_t edgeColor,
                 const StringFont2D& font) {
  const RECT& clip = g_drawState.windowClip;
  const RECT& area = g_drawState.drawArea;
  // Position and clip move by the same offset; shifting only one would cut the text in the wrong
  // place.
  const RECT moved{area.left + clip.left, area.top + clip.top, area.right + clip.left,
                   area.bottom + clip.top};
  return font.stringDraw(font.font, 1, x + clip.left, y + clip.top, text, color,
                         g_drawState.targetSurface, nullptr, 0, &moved, edgeColor, nullptr) == -1
             ? -1
             : 0;
}

int DrawThroughWorkSurface(int x, int y, const char* text, std::uint32_t color,
                           std::uint32_t edgeColor, const StringFont2D& font) {
  const Surface2D* piece = GetSurface2D(font.workSurface);
  SurfaceData* data = GetSurface2DData(piece);
  if (!data || !data->surface) return -1;
  const bool keyed = g_drawState.blendMode == BlendAlpha || font.antialiased;
  const std::uint32_t key = keyed ? UnlikelyKey(color, std::strlen(text)) : 0;
  // SetSurfaceDataColorKey is given only the handle, so the key goes into the record first.
  data->colorKey = key;
  SetSurfaceDataColorKey(static_cast<int>(piece->surfaceData));
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor =
      MakeColorInFormat(&g_screenColorFormat, (key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF);
  // Null rectangles aim the fill at the whole surface, not just the piece's part of it.
  data->surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);

  const RECT whole{piece->sourceX, piece->sourceY, piece->sourceX + piece->width,
                   piece->sourceY + piece->height};
  if (font.stringDraw(font.font, 1, piece->sourceX, piece->sourceY, text, color, data->surface,
                      data->alphaBlock, data->alphaPitch, &whole, edgeColor, nullptr) == -1)
    return -1;
  int height = 0;
  // Draw 0 only measures. An empty or failed measurement returns before the drawing state is
  // touched.
  const int width = font.stringDraw(font.font, 0, 0, 0, text, color, nullptr, nullptr, 0, nullptr,
                                    edgeColor, &height);
  if (width <= 0) return 0;

  // The work surface is drawn over the string's rectangle only, its colours as they are.
  const RECT area = g_drawState.drawArea;
  const int empty = g_drawState.drawAreaEmpty;
  const std::uint32_t brightness = g_drawState.brightness;
  // RECT members are LONG and x is int, so the template argument must be spelled out.
  RECT narrowed{std::max<LONG>(area.left, x), std::max<LONG>(area.top, y),
                std::min<LONG>(area.right, x + width), std::min<LONG>(area.bottom, y + height)};
  int result = 0;
  if (narrowed.left < narrowed.right && narrowed.top < narrowed.bottom) {
    g_drawState.drawArea = narrowed;
    // The text colours are already brightened, so full white keeps brightness from being applied
    // twice.
    g_drawState.brightness = 0xFFFFFF;
    result = G_DDraw_DrawGraph(x, y, font.workSurface, keyed ? 1 : 0);
  }
  g_drawState.drawArea = area;
  g_drawState.drawAreaEmpty = empty;
  g_drawState.brightness = brightness;
  return result;
}

}  // namespace

int DrawString2D(int x, int y, const char* text, std::uint32_t color, std::uint32_t edgeColor,
                 const StringFont2D& font) {
  // The font draws through GDI or its own lock of the target.
  ReleaseHeldLocks();
  if (font.textureCache || !g_display.directDraw || !g_drawState.targetSurface || !text) return -1;
  FlushDrawing3DBefore2D();
  // An 8-bit screen takes the straight path in every blend mode, unless the font is anti-aliased.
  const bool plain = g_drawState.blendMode == BlendNone || ScreenIs8Bit();
  if (plain && !font.antialiased) return DrawStraight(x, y, text, color, edgeColor, font);
  return DrawThroughWorkSurface(x, y, text, color, edgeColor, font);
}
