// Fonts whose glyphs live in a texture cache, with Direct3D up: when the cache is chosen, what
// its cells hold (read back from the cache graph's textures against GDI's own glyph bitmaps),
// and strings drawn through the device compared with the same strings drawn from a DIB cache.
// Direct3D renders at 16 and 32 bits; on the 8-bit screen it stays off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "direct3d_fixture.h"
#include "display_fixture.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d.h"
#include "draw3d/direct3d_context.h"
#include "draw3d/graph_pieces.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "graphics/font.h"
#include "image/color_format.h"
#include "pelto.h"
#include "surface_pixels.h"

namespace {

constexpr int kAreaW = 400;
constexpr int kAreaH = 160;

class FontTextureTest : public With3D<DisplayTest> {
 protected:
  void SetUp() override {
    With3D::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  }
  void TearDown() override {
    for (int font : fonts_) RemoveFontHandle(font);
    SetBlendModeBody(BlendNone, 0);
    SetBrightnessBody(0xFFFFFF);
    With3D::TearDown();
  }

  // A font of the type (edge size -1: none) with a texture cache when the device allows one, or
  // with a DIB cache.
  int MakeFont(int type, int edgeSize, bool texture, int size = 20) {
    const int saved = g_graphSystem.settings.useTextures;
    g_graphSystem.settings.useTextures = texture ? 1 : 0;
    const int font = CreateFontToHandleBody(nullptr, size, -1, type, -1, edgeSize, -1, -1);
    g_graphSystem.settings.useTextures = saved;
    if (font != -1) fonts_.push_back(font);
    return font;
  }

  // A patterned background over the area, the same for every drawing.
  static void PaintBackground() {
    ASSERT_TRUE(FillSurfacePixels(g_display.back, 0, 0, kAreaW, kAreaH, [](int x, int y) {
      return MakeColorBody(40 + (x * 7) % 150, 30 + (y * 13) % 160, 90);
    }));
  }
  static SurfacePixels ReadBack() {
    FlushDrawing3D();
    return ReadSurface(g_display.back);
  }

  std::vector<int> fonts_;
};

// Alpha of a texel of a texture graph, and whether its colour bits are all white.
struct Texel {
  int alpha;
  bool white;
};

// The texels of a texture graph, read by locking each piece's texture.
class GraphTexels {
 public:
  explicit GraphTexels(int graph) {
    const GraphData* record = GetGraphData(graph);
    if (!record || !record->texture) return;
    width_ = record->width;
    texels_.assign(static_cast<std::size_t>(record->width) * record->height, Texel{-1, false});
    for (std::uint32_t i = 0; i < record->surfaceCount; ++i) {
      const Surface3DData* piece = GetSurface3DData(static_cast<int>(record->surfaceHandles[i]));
      const SurfaceData* texture = piece ? GetSurfaceData(piece->textureHandle) : nullptr;
      if (!texture || !texture->surface) return;
      const ColorFormat& f = g_d3d.formats[texture->textureFormatSlot].format;
      DDSURFACEDESC2 desc{};
      desc.dwSize = sizeof desc;
      if (FAILED(texture->surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        return;
      for (int y = 0; y < piece->height; ++y)
        for (int x = 0; x < piece->width; ++x) {
          std::uint16_t value = 0;
          std::memcpy(&value,
                      static_cast<const std::uint8_t*>(desc.lpSurface) +
                          (piece->texY + y) * desc.lPitch + (piece->texX + x) * 2,
                      2);
          const std::uint32_t colour = f.RedBitMask | f.GreenBitMask | f.BlueBitMask;
          texels_[(piece->destY + y) * width_ + piece->destX + x] =
              Texel{static_cast<int>((value & f.AlphaBitMask) >> f.AlphaShift),
                    (value & colour) == colour};
        }
      texture->surface->Unlock(nullptr);
    }
    read_ = true;
  }
  bool read() const { return read_; }
  Texel operator()(int x, int y) const { return texels_[y * width_ + x]; }

 private:
  bool read_ = false;
  int width_ = 0;
  std::vector<Texel> texels_;
};

TEST_F(FontTextureTest, TheTextureCacheIsChosenOnlyWhereTheDeviceDrawsIt) {
  // The slots a smoothed and a plain font's cache are made in.
  const SurfaceFormatRequest smooth = FontCacheTextureRequest(2);
  const SurfaceFormatRequest plain = FontCacheTextureRequest(0);
  TextureFormat& alphaSlot = g_d3d.formats[TextureFormatSlotFor(&smooth)];
  TextureFormat& testSlot = g_d3d.formats[TextureFormatSlotFor(&plain)];
  ASSERT_EQ(alphaSlot.format.AlphaBitMask, 0xF000u) << "the device offers no A4R4G4B4 textures";
  ASSERT_EQ(testSlot.format.AlphaBitMask, 0x8000u) << "the device offers no A1R5G5B5 textures";
  const TextureFormat savedAlpha = alphaSlot;
  const TextureFormat savedTest = testSlot;
  const TextureFormat deep = g_d3d.formats[kTextureFormatAlpha32];

  struct Case {
    const char* what;
    void (*change)(TextureFormat* alpha, TextureFormat* test, const TextureFormat& deep);
    bool texture;
  } const cases[] = {
      {"everything in place", [](TextureFormat*, TextureFormat*, const TextureFormat&) {}, true},
      {"graphs kept out of textures",
       [](TextureFormat*, TextureFormat*, const TextureFormat&) {
         g_graphSystem.settings.useTextures = 0;
       },
       false},
      // The screen is in video memory, but nothing would draw a cache kept in textures.
      {"3D drawing not in use",
       [](TextureFormat*, TextureFormat*, const TextureFormat&) { g_graphSystem.drawing3D = 0; },
       false},
      {"screen in system memory",
       [](TextureFormat*, TextureFormat*, const TextureFormat&) {
         g_display.systemMemoryScreen = 1;
       },
       false},
      {"alpha textures of 32 bits",
       [](TextureFormat* alpha, TextureFormat*, const TextureFormat& d) { *alpha = d; }, false},
      {"alpha-test textures of another layout",
       [](TextureFormat*, TextureFormat* test, const TextureFormat&) {
         test->format.AlphaBitMask = 0;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GraphSystemState savedSystem = g_graphSystem;
    const int savedSystemMemory = g_display.systemMemoryScreen;
    c.change(&alphaSlot, &testSlot, deep);
    const int font = CreateFontToHandleBody(nullptr, 16, -1, 2, -1, -1, -1, -1);
    g_graphSystem = savedSystem;
    g_display.systemMemoryScreen = savedSystemMemory;
    alphaSlot = savedAlpha;
    testSlot = savedTest;
    ASSERT_NE(font, -1);
    fonts_.push_back(font);
    const FontData* data = GetFontData(font);
    EXPECT_EQ(data->textureCache, c.texture ? 1 : 0);
    if (c.texture) {
      const GraphData* cache = GetGraphData(data->cacheGraph);
      ASSERT_NE(cache, nullptr);
      EXPECT_EQ(cache->texture, 1);
      EXPECT_EQ(data->cacheDib, nullptr);
    } else {
      EXPECT_EQ(data->cacheGraph, -1);
      EXPECT_NE(data->cacheDib, nullptr);
    }
  }
  // A refusal by the rule is no failure.
  EXPECT_EQ(ReadLogBytes().find("テクスチャ文字キャッシュの作成に失敗しました"), std::string::npos);
}

// A cache graph the device refuses leaves the font with a DIB cache, which draws as any other.
TEST_F(FontTextureTest, ARefusedCacheGraphFallsBackToTheDibCache) {
  const std::uint32_t text = MakeColorBody(250, 240, 60);
  const int dib = MakeFont(2, -1, false);
  ASSERT_NE(dib, -1);
  PaintBackground();
  ASSERT_EQ(PutStringWithFontBody(10, 10, "Fall back", text, dib, 0, 0), 0);
  const SurfacePixels expected = ReadBack();

  const SurfaceFormatRequest smooth = FontCacheTextureRequest(2);
  TextureFormat& slot = g_d3d.formats[TextureFormatSlotFor(&smooth)];
  const TextureFormat saved = slot;
  slot.pixelFormat.dwFlags = 0;  // no pixel format the device can make a texture of
  slot.pixelFormat.dwRGBBitCount = 0;
  const int font = MakeFont(2, -1, true);
  slot = saved;
  ASSERT_NE(font, -1);
  EXPECT_NE(ReadLogBytes().find("テクスチャ文字キャッシュの作成に失敗しました"), std::string::npos);
  const FontData* data = GetFontData(font);
  EXPECT_EQ(data->textureCache, 0);
  EXPECT_EQ(data->cacheGraph, -1);
  ASSERT_NE(data->cacheDib, nullptr);
  PaintBackground();
  ASSERT_EQ(PutStringWithFontBody(10, 10, "Fall back", text, font, 0, 0), 0);
  EXPECT_EQ(ReadBack().values, expected.values);
}

// Each cell holds white texels whose alpha is GDI's coverage of the glyph: a level v of 16 as
// (v shifted to the top of the alpha bits) − 1, a set bit as level 16; the glyph sits the edge
// size in from the cell's corner. The edge half, at the same place in the right half of the
// cache graph, takes the largest glyph alpha its edge mask reaches from.
TEST_F(FontTextureTest, CellsHoldWhiteTexelsWhoseAlphaIsTheCoverage) {
  struct Case {
    int type, edgeSize;
  } const cases[] = {{0, -1}, {1, 1}, {2, -1}, {3, 2}, {1, 3}};
  // Shift-JIS bytes and the code point the cache keeps them under.
  const struct {
    const char* bytes;
    std::uint32_t key;
  } characters[] = {{"A", 'A'}, {"g", 'g'}, {"\x82\xa0" /* あ */, 0x3042}, {"%", '%'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " edge " << c.edgeSize);
    const int font = MakeFont(c.type, c.edgeSize, true, 22);
    ASSERT_NE(font, -1);
    const FontData* data = GetFontData(font);
    ASSERT_EQ(data->textureCache, 1);
    std::string all;
    for (const auto& ch : characters) all += ch.bytes;
    ASSERT_GT(FontCacheStringDraw(0, 0, 0, TextSpan{all.c_str(), all.size(), kTextShiftJis}, 0,
                                  nullptr, nullptr, 0, nullptr, 16, 1, font, 0, 0, nullptr),
              0);
    FlushDrawing3D();
    const GraphTexels texels(data->cacheGraph);
    ASSERT_TRUE(texels.read());

    const bool edged = data->fontType & kFontEdgeBit;
    const bool smooth = data->fontType & kFontAntialiasBit;
    const int inset = edged ? data->edgeSize : 0;
    const int side = data->cellWidth;
    const int alphaBits = smooth ? 4 : 1;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, data->font);
    for (const auto& ch : characters) {
      SCOPED_TRACE(ch.bytes);
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(ch.bytes);
      const int found = FindGlyphCell(&data->lookup, ch.key);
      ASSERT_NE(found, -1);
      const FontGlyphCell* cell = &data->cells[found];
      // GDI's glyph, fetched here as the cache's rendering should have fetched it.
      const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
      const UINT gdiCode = bytes[1] ? static_cast<UINT>(bytes[0] << 8 | bytes[1]) : bytes[0];
      const UINT format = smooth ? GGO_GRAY4_BITMAP : GGO_BITMAP;
      GLYPHMETRICS gm{};
      const DWORD size = GetGlyphOutlineA(dc, gdiCode, format, &gm, 0, nullptr, &identity);
      ASSERT_NE(size, GDI_ERROR);
      std::vector<std::uint8_t> bitmap(size);
      ASSERT_NE(GetGlyphOutlineA(dc, gdiCode, format, &gm, size, bitmap.data(), &identity),
                GDI_ERROR);
      const int w = static_cast<int>(gm.gmBlackBoxX);
      const int h = static_cast<int>(gm.gmBlackBoxY);
      ASSERT_LE(w + 2 * inset, side);
      EXPECT_EQ(cell->width, w + 2 * inset);
      EXPECT_EQ(cell->height, h + 2 * inset);
      const int pitch = smooth ? (w + 3) & ~3 : (w + 31) / 32 * 4;
      std::vector<int> glyph(side * side, 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const std::uint8_t* row = bitmap.data() + y * pitch;
          const int level = smooth ? row[x] : (row[x >> 3] & (0x80 >> (x & 7))) ? 16 : 0;
          glyph[(y + inset) * side + x + inset] = level ? ((level << alphaBits) >> 4) - 1 : 0;
        }
      const int left = FontCellLeft(cell->index, data->cellsPerColumn, side);
      const int top = FontCellTop(cell->index, data->cellsPerColumn, side);
      int covered = 0;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const Texel t = texels(left + x, top + y);
          ASSERT_TRUE(t.white) << x << "," << y;
          ASSERT_EQ(t.alpha, glyph[y * side + x]) << "glyph at " << x << "," << y;
          covered += t.alpha > 0;
          if (!edged) continue;
          int edge = 0;
          for (int dy = -data->edgeSize; dy <= data->edgeSize; ++dy)
            for (int dx = -data->edgeSize; dx <= data->edgeSize; ++dx) {
              const int gx = x - dx;
              const int gy = y - dy;
              if (gx >= 0 && gy >= 0 && gx < side && gy < side &&
                  FontEdgeMask(data->edgeSize, dx, dy))
                edge = std::max(edge, glyph[gy * side + gx]);
            }
          const Texel e = texels(data->cacheWidth + left + x, top + y);
          ASSERT_TRUE(e.white) << "edge at " << x << "," << y;
          ASSERT_EQ(e.alpha, edge) << "edge at " << x << "," << y;
        }
      EXPECT_GT(covered, 10);
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
  }
}

// The same string drawn from a DIB cache (by the 2D path) and from a texture cache (by the
// device) over the same background.
//
// Tolerance per channel, in 8-bit units. Plain types are drawn with the alpha test, so the
// device writes the text and edge colours themselves: 2 for the device's rounding of the tinted
// white. Smoothed types differ by the alpha's resolution: the DIB keeps a level v as
// (16v − 1) / 255, the texture as (v − 1) / 15, which differs by (16 − v) / 255 of the distance
// between the colours mixed, at most 15; type 3 mixes twice (edge, then glyph), so 30. On a
// 16-bit screen every pass that writes the screen may land one step of its 5- or 6-bit channel
// away (8 units): one pass for a plain draw, three for BlendSub (white box, glyphs, white box).
int Tolerance(int type, int mode) {
  const bool smooth = type & kFontAntialiasBit;
  const int alpha = !smooth ? 0 : (type & kFontEdgeBit) ? 30 : 15;
  const int passes = mode == BlendSub ? 3 : 1;
  return 2 + alpha + (g_screenColorFormat.ColorBitDepth == 16 ? 8 * passes : 0);
}

TEST_F(FontTextureTest, StringsMatchTheDibCacheWithinTheAlphaResolution) {
  const struct Case {
    const char* what;
    int type, edgeSize;
    const char* text;
    int vertical;
    int mode, param;
    std::uint32_t brightness;
    RECT area;
  } cases[] = {
      {"plain", 0, -1, "Hello, Pelto!", 0, BlendNone, 0, 0xFFFFFF, {0, 0, 640, 480}},
      {"edge", 1, 1, "Wide glyphs Mg", 0, BlendNone, 0, 0xFFFFFF, {0, 0, 640, 480}},
      {"thick edge, Japanese", 1, 2, "\x83\x45\x83\x43\x83\x93\x83\x68\x83\x45 W", 0, BlendNone,
       0, 0xFFFFFF, {0, 0, 640, 480}},
      {"smoothed", 2, -1, "Smooth text &", 0, BlendNone, 0, 0xFFFFFF, {0, 0, 640, 480}},
      {"smoothed edge", 3, 1, "Edges AW", 0, BlendNone, 0, 0xFFFFFF, {0, 0, 640, 480}},
      {"brightness", 1, 1, "Dimmed", 0, BlendNone, 0, 0x8040C0, {0, 0, 640, 480}},
      {"alpha blend", 2, -1, "Half way", 0, BlendAlpha, 128, 0xFFFFFF, {0, 0, 640, 480}},
      {"subtract", 0, -1, "Subtract", 0, BlendSub, 200, 0xFFFFFF, {0, 0, 640, 480}},
      {"subtract, smoothed", 2, -1, "Less", 0, BlendSub, 255, 0xFFFFFF, {0, 0, 300, 480}},
      {"cut by the draw area", 1, 1, "Cut short", 0, BlendNone, 0, 0xFFFFFF, {24, 20, 70, 34}},
      {"vertical", 0, -1, "Down", 1, BlendNone, 0, 0xFFFFFF, {0, 0, 640, 480}},
      {"vertical, edge, cut", 3, 1, "Abc", 1, BlendNone, 0, 0xFFFFFF, {0, 30, 640, 70}},
  };
  const std::uint32_t text = MakeColorBody(250, 230, 40);
  const std::uint32_t edgeColour = MakeColorBody(20, 40, 220);
  const int x = 20;
  const int y = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SurfacePixels drawn[2];
    for (int texture = 0; texture < 2; ++texture) {
      const int font = MakeFont(c.type, c.edgeSize, texture == 1);
      ASSERT_NE(font, -1);
      ASSERT_EQ(GetFontData(font)->textureCache, texture);
      PaintBackground();
      ASSERT_EQ(SetDrawRegionBody(c.area.left, c.area.top, c.area.right, c.area.bottom), 0);
      SetBlendModeBody(c.mode, c.param);
      SetBrightnessBody(c.brightness);
      ASSERT_EQ(PutStringWithFontBody(x, y, c.text, text, font, edgeColour, c.vertical), 0);
      // What the string changed of the drawing state is back as it was.
      EXPECT_EQ(g_drawState.blendMode, c.mode);
      EXPECT_EQ(g_drawState.blendParam, c.param);
      EXPECT_EQ(g_drawState.brightness, c.brightness);
      EXPECT_EQ(g_drawState.drawArea.right, std::min<LONG>(c.area.right, 640));
      EXPECT_EQ(g_drawState.drawArea.top, c.area.top);
      SetBlendModeBody(BlendNone, 0);
      SetBrightnessBody(0xFFFFFF);
      ASSERT_EQ(SetDrawRegionBody(0, 0, 640, 480), 0);
      drawn[texture] = ReadBack();
    }
    PaintBackground();
    const SurfacePixels before = ReadBack();
    const int tolerance = Tolerance(GetFontData(fonts_.back())->fontType, c.mode);
    int changed = 0;
    int worst = 0;
    for (int py = 0; py < kAreaH; ++py)
      for (int px = 0; px < kAreaW; ++px) {
        const bool inArea =
            px >= c.area.left && px < c.area.right && py >= c.area.top && py < c.area.bottom;
        if (!inArea) {
          ASSERT_EQ(drawn[1](px, py), before(px, py)) << "outside the area at " << px << "," << py;
          continue;
        }
        const int d = ChannelDistance(drawn[0](px, py), drawn[1](px, py));
        worst = std::max(worst, d);
        ASSERT_LE(d, tolerance) << px << "," << py;
        changed += drawn[1](px, py) != before(px, py);
      }
    EXPECT_GT(changed, 40);
    RecordProperty(c.what, worst);
  }
}

// A string with more new characters than the cache has cells reuses, while it is drawn, cells
// that earlier characters of the same string were drawn from; every character still shows its
// own glyph.
TEST_F(FontTextureTest, AStringLongerThanTheCacheDrawsEveryGlyph) {
  const std::uint32_t text = MakeColorBody(255, 255, 255);
  const char* const line = "ABCDEFGHIJ";
  const int dib = MakeFont(0, -1, false);
  ASSERT_NE(dib, -1);
  PaintBackground();
  ASSERT_EQ(PutStringWithFontBody(10, 10, line, text, dib, 0, 0), 0);
  const SurfacePixels expected = ReadBack();

  const int font = MakeFont(0, -1, true);
  ASSERT_NE(font, -1);
  FontData* data = GetFontData(font);
  ASSERT_EQ(data->textureCache, 1);
  data->cellCount = 3;  // cells 0-2 of the same cache
  ASSERT_EQ(ClearFontCache(font), 0);
  PaintBackground();
  ASSERT_EQ(PutStringWithFontBody(10, 10, line, text, font, 0, 0), 0);
  const SurfacePixels drawn = ReadBack();
  for (int py = 0; py < kAreaH; ++py)
    for (int px = 0; px < kAreaW; ++px)
      ASSERT_LE(ChannelDistance(drawn(px, py), expected(px, py)), Tolerance(0, BlendNone))
          << px << "," << py;
}

// The default font's string on the 3D side, the way PutString asks for it.
TEST_F(FontTextureTest, DrawString3DDrawsWithTheDefaultFont) {
  ASSERT_EQ(GetFontData(g_graphSystem.defaultFont)->textureCache, 1);
  const std::uint32_t text = MakeColorBody(255, 255, 255);
  PaintBackground();
  ASSERT_EQ(PutStringBody(10, 10, "Default", text, 0), 0);
  const SurfacePixels expected = ReadBack();
  PaintBackground();
  ASSERT_EQ(DrawString3D(10, 10, "Default", text, 0), 0);
  EXPECT_EQ(ReadBack().values, expected.values);
  // A target the device cannot draw on refuses the string.
  g_draw3D.targetUnusable = 1;
  EXPECT_EQ(DrawString3D(10, 10, "Default", text, 0), -1);
  g_draw3D.targetUnusable = 0;
}

}  // namespace
