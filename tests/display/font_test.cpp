// Fonts drawn through their DIB caches into the back screen, read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>

#include "blit_reference.h"
#include "core/log.h"
#include "display_fixture.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "graphics/font.h"
#include "image/color_format.h"
#include "pelto.h"
#include "surface_pixels.h"

namespace {

constexpr int kAreaW = 320;
constexpr int kAreaH = 100;

class FontTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
    PaintBackground();
  }
  void TearDown() override {
    SetBlendModeBody(BlendNone, 0);
    SetBrightnessBody(0xFFFFFF);
    DisplayTest::TearDown();
  }

  // A patterned background, so that pixels a string must not touch show.
  void PaintBackground() {
    ASSERT_TRUE(FillSurfacePixels(g_display.back, 0, 0, kAreaW, kAreaH, [](int x, int y) {
      return MakeColorBody((x * 7) & 0x7F, (y * 13) & 0x7F, 90);
    }));
    before_ = ReadSurface(g_display.back);
  }

  int Measure(int font, const char* text, SIZE* size = nullptr, int vertical = 0) {
    return FontCacheStringDraw(0, 0, 0, TextSpan{text, std::strlen(text), kTextShiftJis}, 0,
                               nullptr, nullptr, 0, nullptr, g_screenColorFormat.ColorBitDepth, 1,
                               font, 0, vertical, size);
  }

  // Pixels of the area that the drawing changed, as a mask.
  std::vector<bool> Changed(const SurfacePixels& after) const {
    std::vector<bool> changed(kAreaW * kAreaH);
    for (int y = 0; y < kAreaH; ++y)
      for (int x = 0; x < kAreaW; ++x) changed[y * kAreaW + x] = after(x, y) != before_(x, y);
    return changed;
  }

  SurfacePixels before_;
};

TEST_F(FontTest, TheFortyFirstFontIsRefusedWithTheLimitMessage) {
  int made = 0;
  for (int slot = 0; slot < kFontSlotCount; ++slot)
    if (g_fontTable.slots[slot]) ++made;  // the default font and the on-screen log's
  EXPECT_GE(made, 1);
  while (made < kFontSlotCount) {
    const int font = CreateFontToHandleBody(nullptr, 8, -1, -1, -1, -1, -1, -1);
    ASSERT_NE(font, -1) << "font " << made + 1;
    // The handle layout of every kind: slot, check number, type 4.
    const int slot = HandleSlot(font);
    const int check = static_cast<int>(GetFontData(font)->header.check);
    EXPECT_EQ(font, slot | ((check | 0x2000) << 16));
    EXPECT_EQ(font, MakeHandle(slot, check, HANDLE_FONT));
    ++made;
  }
  EXPECT_EQ(CreateFontToHandleBody(nullptr, 8, -1, -1, -1, -1, -1, -1), -1);
  // One whole line, with no empty line after it.
  const std::vector<std::string> lines = ReadLogLines();
  const auto line =
      std::find(lines.begin(), lines.end(), "T:作成できるフォントハンドル数 40 の限界を超えました");
  ASSERT_NE(line, lines.end());
  if (line + 1 != lines.end()) {
    EXPECT_TRUE(!line[1].empty() && line[1] != "T:") << "an empty line follows";
  }
}

// Types 0 and 1 write exactly the text colour (and the edge colour) inside the string's box and
// nothing outside it; the smoothed types do the same on 8-bit screens, where they are their twins.
TEST_F(FontTest, GlyphPixelsTakeTheTextAndEdgeColoursInsideTheStringBoxOnly) {
  const std::uint32_t text = MakeColorBody(250, 250, 40);
  const std::uint32_t edge = MakeColorBody(20, 60, 250);
  const bool eightBit = g_screenColorFormat.ColorBitDepth == 8;
  struct Case {
    int type, edgeSize;
    bool edged;
  } const cases[] = {{0, -1, false}, {1, 1, true}, {1, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " edge " << c.edgeSize);
    PaintBackground();
    const int font = CreateFontToHandleBody(nullptr, 20, -1, c.type, -1, c.edgeSize, -1, -1);
    ASSERT_NE(font, -1);
    SIZE size{};
    const int width = Measure(font, "Wg", &size);
    ASSERT_GT(width, 0);
    ASSERT_EQ(PutStringWithFontBody(30, 40, "Wg", text, font, edge, 0), 0);
    const SurfacePixels after = ReadSurface(g_display.back);
    int textPixels = 0;
    int edgePixels = 0;
    for (int y = 0; y < kAreaH; ++y)
      for (int x = 0; x < kAreaW; ++x) {
        if (after(x, y) == before_(x, y)) continue;
        ASSERT_TRUE(x >= 30 && x < 30 + width && y >= 40 && y < 40 + size.cy)
            << "outside the string's box at " << x << "," << y;
        if (after(x, y) == text) {
          ++textPixels;
        } else {
          ASSERT_TRUE(c.edged) << "a colour of no rule at " << x << "," << y;
          ASSERT_EQ(after(x, y), edge) << x << "," << y;
          ++edgePixels;
        }
      }
    EXPECT_GT(textPixels, 20);
    if (c.edged) {
      EXPECT_GT(edgePixels, textPixels / 2);
    }
    EXPECT_EQ(RemoveFontHandle(font), 0);
  }

  if (!eightBit) return;
  // Smoothed types on an 8-bit screen: the same fonts and the same pixels as their twins.
  for (int type : {2, 3}) {
    PaintBackground();
    const int twin = CreateFontToHandleBody(nullptr, 20, -1, type & 1, -1, -1, -1, -1);
    const int smooth = CreateFontToHandleBody(nullptr, 20, -1, type, -1, -1, -1, -1);
    ASSERT_NE(smooth, -1);
    EXPECT_EQ(GetFontData(smooth)->fontType, type & 1);
    ASSERT_EQ(PutStringWithFontBody(30, 40, "Wg", text, twin, edge, 0), 0);
    const SurfacePixels expected = ReadSurface(g_display.back);
    PaintBackground();
    ASSERT_EQ(PutStringWithFontBody(30, 40, "Wg", text, smooth, edge, 0), 0);
    EXPECT_EQ(ReadSurface(g_display.back).values, expected.values) << "type " << type;
  }
}

TEST_F(FontTest, SmoothedTextStaysInsideItsBoxAndReachesTheFullColour) {
  if (g_screenColorFormat.ColorBitDepth == 8) GTEST_SKIP() << "8-bit screens draw no smoothing";
  const std::uint32_t text = MakeColorBody(255, 255, 255);
  for (int type : {2, 3}) {
    PaintBackground();
    const int font = CreateFontToHandleBody(nullptr, 24, -1, type, -1, -1, -1, -1);
    ASSERT_NE(font, -1);
    ASSERT_EQ(GetFontData(font)->fontType, type);
    SIZE size{};
    const int width = Measure(font, "Wg", &size);
    ASSERT_EQ(PutStringWithFontBody(30, 40, "Wg", text, font, MakeColorBody(0, 0, 0), 0), 0);
    const SurfacePixels after = ReadSurface(g_display.back);
    int full = 0;
    for (int y = 0; y < kAreaH; ++y)
      for (int x = 0; x < kAreaW; ++x) {
        if (after(x, y) == before_(x, y)) continue;
        ASSERT_TRUE(x >= 30 && x < 30 + width && y >= 40 && y < 40 + size.cy)
            << "type " << type << " outside the box at " << x << "," << y;
        if (after(x, y) == text) ++full;
      }
    EXPECT_GT(full, 10) << "type " << type;
  }
}

TEST_F(FontTest, MeasuredWidthIsTheSumOfAdvancesAndSpacing) {
  const int font = CreateFontToHandleBody(nullptr, 18, -1, 1, -1, 1, -1, -1);
  ASSERT_NE(font, -1);
  const int a = Measure(font, "A");
  const int b = Measure(font, "i");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  SIZE size{};
  EXPECT_EQ(Measure(font, "Aii", &size), a + 2 * b);
  EXPECT_EQ(size.cx, a + 2 * b);
  EXPECT_EQ(size.cy, GetFontData(font)->cellHeight);
  EXPECT_EQ(Measure(font, "Aii", &size, 1), a + 2 * b);
  EXPECT_EQ(size.cx, GetFontData(font)->cellHeight);  // turned round for vertical text
  EXPECT_EQ(size.cy, a + 2 * b);
  ASSERT_EQ(SetFontSpacing(3, font), 0);
  EXPECT_EQ(Measure(font, "Aii"), a + 2 * b + 9);
  EXPECT_EQ(Measure(font, ""), 0);
  // The span's length limits the characters taken.
  EXPECT_EQ(FontCacheStringDraw(0, 0, 0, TextSpan{"Aii", 2, kTextShiftJis}, 0, nullptr, nullptr, 0,
                                nullptr, 0, 1, font, 0, 0, nullptr),
            a + b + 6);
}

// With fewer cells than characters the later ones take the earliest cells (first in, first
// out); a character drawn again after losing its cell is rendered once more and looks the same.
TEST_F(FontTest, AStringLongerThanTheCacheStillDraws) {
  const int font = CreateFontToHandleBody(nullptr, 120, -1, 0, -1, -1, -1, -1);
  ASSERT_NE(font, -1);
  FontData* data = GetFontData(font);
  const int cells = data->cellCount;
  ASSERT_LT(cells, 60);
  std::string line;
  for (int i = 0; i <= cells + 4; ++i) line += static_cast<char>('!' + i);
  line += '!';  // the first character again, long evicted

  const int lastWidth = Measure(font, "!");
  int sum = 0;
  for (char c : line) sum += Measure(font, std::string(1, c).c_str());
  ClearFontCache(font);
  ASSERT_EQ(Measure(font, line.c_str()), sum);

  const std::uint32_t text = MakeColorBody(255, 255, 255);
  ClearFontCache(font);
  ASSERT_EQ(PutStringWithFontBody(20 - (sum - lastWidth), 0, line.c_str(), text, font, 0, 0), 0);
  const SurfacePixels whole = ReadSurface(g_display.back);
  // FIFO: the second character's cell went to a later one and was not needed again.
  EXPECT_EQ(FindGlyphCell(&data->lookup, '"'), -1);
  EXPECT_NE(FindGlyphCell(&data->lookup, '!'), -1);

  PaintBackground();
  ASSERT_EQ(PutStringWithFontBody(20, 0, "!", text, font, 0, 0), 0);
  const SurfacePixels alone = ReadSurface(g_display.back);
  int drawn = 0;
  for (int y = 0; y < kAreaH; ++y)
    for (int x = 20; x < 20 + lastWidth; ++x) {
      ASSERT_EQ(whole(x, y) == text, alone(x, y) == text) << x << "," << y;
      drawn += alone(x, y) == text;
    }
  EXPECT_GT(drawn, 50);
}

// Needs a font with Japanese glyphs (fonts-ipafont-gothic on these machines): without one GDI
// falls back to a Latin font and this fails rather than passing on wrong glyphs.
TEST_F(FontTest, TwoByteCharactersDrawWholeGlyphs) {
  const int font = CreateFontToHandleBody(nullptr, 16, -1, 0, 1, -1, -1, -1);
  ASSERT_NE(font, -1);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetFontData(font)->font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  DeleteDC(dc);
  ASSERT_EQ(metrics.tmCharSet, SHIFTJIS_CHARSET) << "no font with Japanese glyphs is installed";

  const char* line = "ウインドウ上でマウスをいろいろ動かしてください。";
  const std::uint32_t text = MakeColorBody(255, 255, 255);
  const int one = Measure(font, "ウ");
  ASSERT_GT(one, 10);  // a full-width glyph, not half a character
  const int width = Measure(font, line);
  EXPECT_EQ(width, Measure(font, "ウインドウ上でマウス") + Measure(font, "をいろいろ動かしてください。"));
  ASSERT_EQ(PutStringWithFontBody(0, 20, line, text, font, 0, 0), 0);
  const SurfacePixels after = ReadSurface(g_display.back);
  // Every character but the full stop leaves pixels in its own advance; "ウ" and "イ" differ.
  auto column = [&](int left, int right) {
    std::string pattern;
    for (int y = 20; y < 20 + 16; ++y)
      for (int x = left; x < right; ++x) pattern += after(x, y) == text ? '#' : '.';
    return pattern;
  };
  int x = 0;
  std::vector<std::string> glyphs;
  for (int i = 0; i < 23; ++i) {
    glyphs.push_back(column(x, x + one));
    EXPECT_NE(glyphs.back().find('#'), std::string::npos) << "character " << i;
    x += one;
  }
  EXPECT_NE(glyphs[0], glyphs[1]);
  EXPECT_EQ(glyphs[0], glyphs[4]);  // "ウ" twice
}

TEST_F(FontTest, SpacesAdvanceWithoutDrawing) {
  for (int type : {0, 1}) {
    const int font = CreateFontToHandleBody(nullptr, 16, -1, type, 1, -1, -1, -1);
    ASSERT_NE(font, -1);
    const int space = Measure(font, " ");
    const int wide = Measure(font, "\x81\x40");
    EXPECT_GT(space, 0) << type;
    EXPECT_GT(wide, 0) << type;
    EXPECT_EQ(Measure(font, " \x81\x40 "), 2 * space + wide) << type;
    ASSERT_EQ(PutStringWithFontBody(10, 10, " \x81\x40 ", MakeColorBody(255, 255, 255), font,
                                    MakeColorBody(255, 0, 0), 0),
              0);
    EXPECT_EQ(ReadSurface(g_display.back).values, before_.values) << type;
  }
}

TEST_F(FontTest, ResetFontHandlesKeepsTheDefaultFontsSettings) {
  ASSERT_EQ(SetDefaultFontSize(24, 3), 0);
  const int other = CreateFontToHandleBody(nullptr, 12, -1, -1, -1, -1, -1, -1);
  ASSERT_NE(other, -1);
  ASSERT_EQ(ResetFontHandles(), 0);
  EXPECT_EQ(IsFontHandle(other), 0);
  char face[256] = "x";
  int size = 0;
  int thickness = 0;
  ASSERT_EQ(GetFontInfo(g_graphSystem.defaultFont, face, &size, &thickness), 0);
  EXPECT_STREQ(face, "");
  EXPECT_EQ(size, 24);
  EXPECT_EQ(thickness, 3);
  EXPECT_TRUE(LinesInOrder(ReadLogLines(),
                           {"フォントの初期化を行います", "フォントの初期化は正常に終了しました"}));
  // The on-screen log lost its font with the others; it makes it again before it draws.
  EXPECT_EQ(g_onScreenLog.fontDeleted, 1);
  g_onScreenLog.visible = 1;
  std::strcpy(g_onScreenLog.lines[0], "log");
  EXPECT_EQ(DrawOnScreenLog(), 0);
  g_onScreenLog.visible = 0;
  EXPECT_EQ(g_onScreenLog.fontDeleted, 0);
  EXPECT_EQ(IsFontHandle(g_onScreenLog.font), 1);
}

TEST_F(FontTest, AModeChangeMakesTheDefaultFontAgainWithItsFaceSizeAndThickness) {
  ASSERT_EQ(SetDefaultFontSize(22, 2), 0);
  const int before = g_graphSystem.defaultFont;
  ASSERT_EQ(ApplyScreenMode(-1, -1, -1, 1, -1), 0);
  EXPECT_EQ(IsFontHandle(before), 0);
  int size = 0;
  int thickness = 0;
  ASSERT_EQ(GetFontInfo(g_graphSystem.defaultFont, nullptr, &size, &thickness), 0);
  EXPECT_EQ(size, 22);
  EXPECT_EQ(thickness, 2);
  // PutString finds the settings matching and keeps the font.
  const int font = g_graphSystem.defaultFont;
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  EXPECT_EQ(PutStringBody(0, 0, "x", MakeColorBody(255, 255, 255), 0), 0);
  EXPECT_EQ(g_graphSystem.defaultFont, font);
  EXPECT_EQ(g_onScreenLog.setUp, 1);
}

// Fonts come back with their face, size, thickness and type, the default edge size and no extra
// spacing.
TEST_F(FontTest, RecreateAllFontsKeepsHandlesAndDrawing) {
  const int font = CreateFontToHandleBody(nullptr, 20, 4, 1, -1, -1, -1, -1);
  ASSERT_NE(font, -1);
  std::int32_t deleted = 5;
  ASSERT_EQ(SetFontDeletionFlag(font, &deleted), 0);
  EXPECT_EQ(deleted, 0);
  const std::uint32_t text = MakeColorBody(255, 255, 255);
  ASSERT_EQ(PutStringWithFontBody(10, 10, "Ab", text, font, MakeColorBody(255, 0, 0), 0), 0);
  const SurfacePixels first = ReadSurface(g_display.back);
  const int width = Measure(font, "Ab");
  const int defaultFont = g_graphSystem.defaultFont;
  ASSERT_EQ(SetFontSpacing(2, font), 0);
  GetFontData(font)->edgeSize = 3;

  ASSERT_EQ(RecreateAllFonts(), 0);
  EXPECT_EQ(IsFontHandle(font), 1);
  EXPECT_EQ(IsFontHandle(defaultFont), 1);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(GetFontData(font)->edgeSize, 1);
  EXPECT_EQ(GetFontData(font)->spacing, 0);
  EXPECT_EQ(GetFontData(font)->fontType, 1);
  EXPECT_EQ(FindGlyphCell(&GetFontData(font)->lookup, 'A'), -1);  // a fresh cache
  EXPECT_EQ(Measure(font, "Ab"), width);
  PaintBackground();
  ASSERT_EQ(PutStringWithFontBody(10, 10, "Ab", text, font, MakeColorBody(255, 0, 0), 0), 0);
  EXPECT_EQ(ReadSurface(g_display.back).values, first.values);
  ASSERT_EQ(RemoveFontHandle(font), 0);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(PutStringWithFontBody(10, 10, "Ab", text, font, 0, 0), -1);
  EXPECT_NE(ReadLogBytes().find("フォントハンドル値が異常です"), std::string::npos);
}

// PutString goes through the default font and the 2D path: the text colour is brightened, then
// blended like any source pixel.
TEST_F(FontTest, PutStringAppliesBrightnessAndBlending) {
  const std::uint32_t text = MakeColorBody(250, 40, 120);
  ASSERT_EQ(PutStringBody(12, 8, "Hello", text, 0), 0);
  const std::vector<bool> glyph = Changed(ReadSurface(g_display.back));
  ASSERT_GT(std::count(glyph.begin(), glyph.end(), true), 30);

  int red = 0;
  int green = 0;
  int blue = 0;
  SplitColor(text, &red, &green, &blue);
  const std::uint32_t dim = MakeColorBody(red * 0x80 / 255, green * 0x40 / 255, blue * 0xC0 / 255);
  struct Case {
    int mode, param;
  } const cases[] = {{BlendNone, 0}, {BlendAlpha, 128}};
  for (const Case& c : cases) {
    if (c.mode != BlendNone && g_screenColorFormat.ColorBitDepth == 8) continue;
    PaintBackground();
    SetBlendModeBody(c.mode, c.param);
    SetBrightnessBody(0x8040C0);
    ASSERT_EQ(PutStringBody(12, 8, "Hello", text, 0), 0);
    SetBrightnessBody(0xFFFFFF);
    SetBlendModeBody(BlendNone, 0);
    const SurfacePixels after = ReadSurface(g_display.back);
    const blit_reference::SourceRule rule{
        &g_screenColorFormat, c.mode, c.param, 0xFFFFFF, false, true, 0, false};
    const std::uint32_t colour = g_display.blitFormat.colorMask;
    for (int y = 0; y < kAreaH; ++y)
      for (int x = 0; x < kAreaW; ++x) {
        const std::uint32_t expected =
            !glyph[y * kAreaW + x]
                ? before_(x, y)
                : c.mode == BlendNone
                      ? dim
                      : blit_reference::ExpectSourcePixel(rule, dim, 255, before_(x, y)).pixel;
        ASSERT_EQ(after(x, y) & colour, expected & colour)
            << "mode " << c.mode << " at " << x << "," << y;
      }
  }
}

}  // namespace
