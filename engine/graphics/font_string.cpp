// A string drawn with a font over the draw target: fonts kept in textures by the 3D side (with the
// frame that BlendSub needs), the others by the 2D string path.
#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/system_hooks.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw3d/device_state.h"
#include "draw3d/draw_calls.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_string.h"
#include "graphics/font.h"
#include "image/color_format.h"

namespace {

// The frame of a string drawn with BlendSub: a white box subtracted from the destination turns
// it round, so that the glyphs added with BlendSubHelper and the same box again subtract them.
// The box reaches from the string's start to the drawing area's far edge and holds a whole cell.
int FrameSubtractedString(int x, int y, const FontData* font, int vertical) {
  const unsigned int white = MakeColorInFormat(&g_screenColorFormat, 255, 255, 255);
  const int depth = std::max(font->size + 3, font->cellHeight);
  const RECT& area = g_drawState.drawArea;
  SetBlendModeBody(BlendSub, 255);
  SetBrightnessBody(0xFFFFFF);
  return vertical ? PutFillBox3D(x, y, x + depth, area.bottom, white)
                  : PutFillBox3D(x, y, area.right, y + depth, white);
}

struct FontCall {
  int handle;
  int vertical;
  int codePage;  // what the text handed through the 2D path is in
};

// The 2D string path's view of a font: the box of vertical text is turned round.
int StringDrawThroughFont(void* call, int draw, int x, int y, const char* text,
                          std::uint32_t color, IDirectDrawSurface7* surface, std::uint8_t* alpha,
                          int alphaPitch, const RECT* clip, std::uint32_t edgeColor,
                          int* height) {
  const auto* c = static_cast<const FontCall*>(call);
  SIZE size{0, 0};
  const TextSpan span{text, std::strlen(text), c->codePage};
  const int width = FontCacheStringDraw(draw, x, y, span, color, surface, alpha, alphaPitch, clip,
                                        QueryScreenBitDepth(), 1, c->handle, edgeColor,
                                        c->vertical, &size);
  if (width == -1) return -1;
  if (height) *height = size.cy;
  return c->vertical ? size.cx : width;
}

}  // namespace

int DrawFontString3D(int x, int y, const TextSpan& text, std::uint32_t color, int handle,
                     std::uint32_t edgeColor, int vertical) {
  FontData* font = GetFontData(handle);
  if (!font || !font->textureCache || !g_graphSystem.drawing3D) return -1;
  if (g_draw3D.targetUnusable) return -1;
  if (PrepareFontCache(handle) == -1) return -1;
  const auto draw = [&] {
    return FontCacheStringDraw(1, x, y, text, color, nullptr, nullptr, 0, &g_drawState.drawArea,
                               QueryScreenBitDepth(), 1, handle, edgeColor, vertical, nullptr);
  };
  if (g_drawState.blendMode != BlendSub) return draw() == -1 ? -1 : 0;

  const int parameter = g_drawState.blendParam;
  const std::uint32_t brightness = g_drawState.brightness;
  FrameSubtractedString(x, y, font, vertical);
  SetBlendModeBody(BlendSubHelper, parameter);
  SetBrightnessBody(brightness);
  const int result = draw();
  FrameSubtractedString(x, y, font, vertical);
  SetBlendModeBody(BlendSub, parameter);
  SetBrightnessBody(brightness);
  return result == -1 ? -1 : 0;
}

// The default font's string, the way PutString draws it.
int DrawString3D(int x, int y, const char* text, unsigned int color, unsigned int edgeColor) {
  const FontData* font = GetFontData(g_graphSystem.defaultFont);
  if (!font || !text) return -1;
  return DrawFontString3D(x, y, FontText(font, text), color, g_graphSystem.defaultFont, edgeColor,
                          0);
}

int FontCodePage(const FontData* font) {
  if (g_text.encoding == kTextUtf8) return kTextUtf8;
  return font->charSetIndex == 2 ? kCodePageKorean : kCodePageShiftJis;
}

TextSpan FontText(const FontData* font, const char* text) {
  return TextSpan{text, text ? std::strlen(text) : 0, FontCodePage(font)};
}

int PutFontText(int x, int y, const TextSpan& text, std::uint32_t color, int handle,
                std::uint32_t edgeColor, int vertical) {
  if (!text.bytes || text.length == 0 || g_drawState.drawAreaEmpty) return 0;
  const FontData* font = GetFontData(handle);
  if (!font) return WriteLog("フォントハンドル値が異常です\n");
  g_systemHooks.waitWhileInactive();
  // Fonts kept in textures are the 3D side's to draw, whatever the texture setting is now.
  if (font->textureCache) return DrawFontString3D(x, y, text, color, handle, edgeColor, vertical);
  if (PrepareFontCache(handle) == -1) return -1;
  FontCall call{handle, vertical, text.codePage};
  const StringFont2D view{0, (font->fontType & kFontAntialiasBit) ? 1 : 0, font->workSurface,
                          StringDrawThroughFont, &call};
  return DrawString2D(x, y, text.bytes, color, edgeColor, view);
}

int PutStringWithFontBody(int x, int y, const char* text, std::uint32_t color, int handle,
                          std::uint32_t edgeColor, int vertical) {
  if (!text) return -1;
  const FontData* font = GetFontData(handle);
  if (!font) return WriteLog("フォントハンドル値が異常です\n");
  if (!text[0] || g_drawState.drawAreaEmpty) return 0;
  return PutFontText(x, y, FontText(font, text), color, handle, edgeColor, vertical);
}

int MeasureStringWidthBody(const char* text, int handle) {
  const FontData* font = GetFontData(handle);
  if (!text || !font) return -1;
  return FontCacheStringDraw(0, 0, 0, FontText(font, text), 0, nullptr, nullptr, 0, nullptr,
                             QueryScreenBitDepth(), 0, handle, 0, 0, nullptr);
}
