// The 2D path of string drawing, with a stand-in font whose glyphs are solid 4 x 6 blocks five
// pixels apart.
#include <gtest/gtest.h>

#include <cstring>

#include "blit_reference.h"
#include "display_fixture.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_string.h"
#include "graphics/draw_target.h"
#include "image/color_format.h"
#include "pelto.h"
#include "surface_pixels.h"

namespace {

// Drives DrawString2D with a font callback and compares the back buffer, pixel by pixel, with a
// prediction made from a snapshot. The fixture paints a pattern, keeps a copy of the surface and
// builds a font around a screen-sized work surface. The callback that paints glyphs and the check
// that predicts them share one glyph test, so they agree on which pixels belong to text. A
// snapshot has to be newer than any earlier drawing.
constexpr int kAdvance = 5;
constexpr int kGlyphWidth = 4;
constexpr int kGlyphHeight = 6;

// Coordinates are relative to the string's origin. Column 4 is the gap and column 5 starts the
// second glyph. The sign test on x matters because a negative remainder would also be below
// kGlyphWidth. There is no upper limit on x, so callers bound the string's length themselves.
bool InGlyph(int x, int y) {
  return x >= 0 && y >= 0 && y < kGlyphHeight && x % kAdvance < kGlyphWidth;
}

// With draw at 0 it only measures: it reports the height, returns the advance width and touches
// neither surface nor alpha. Gap and background pixels are left as they were.
int BlockFontDraw(void*, int draw, int x, int y, const char* text, std::uint32_t color,
                  IDirectDrawSurface7* surface, std::uint8_t* alpha, int alphaPitch,
                  const RECT* clip, std::uint32_t, int* height) {
  const int width = static_cast<int>(std::strlen(text)) * kAdvance;
  if (height) *height = kGlyphHeight;
  if (!draw) return width;
  // Cuts the text box to the clip, whose right and bottom are exclusive. At x 10, six characters
  // would end at 40, but a clip ending at 22 leaves columns 10 to 21.
  const int left = std::max<int>(x, clip->left);
  const int top = std::max<int>(y, clip->top);
  const int right = std::min<int>(x + width, clip->right);
  const int bottom = std::min<int>(y + kGlyphHeight, clip->bottom);
  if (left < right && top < bottom) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return -1;
    const int bytes = g_screenColorFormat.BytesPerPixel;
    // The whole surface is locked, so px and py index it directly from its top-left corner.
    for (int py = top; py < bottom; ++py)
      for (int px = left; px < right; ++px)
        if (InGlyph(px - x, py - y))
          std::memcpy(static_cast<std::uint8_t*>(desc.lpSurface) + py * desc.lPitch + px * bytes,
                      &color, static_cast<std::size_t>(bytes));
    surface->Unlock(nullptr);
  }
  // The alpha plane uses the same absolute coordinates, one byte per pixel.
  if (alpha)
    for (int py = top; py < bottom; ++py)
      for (int px = left; px < right; ++px)
        if (InGlyph(px - x, py - y)) alpha[py * alphaPitch + px] = 255;
  return width;
}

class StringTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be tested
    // here.
    if (HasFatalFailure()) return;
    ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
    int width = 0;
    int height = 0;
    QueryScreenSize(&width, &height);
    workSurface_ = AddSurface2D(width, height, 0, 0, -1, nullptr, 0, 0, nullptr);
    ASSERT_NE(workSurface_, -1);
    font_ = StringFont2D{0, 0, workSurface_, BlockFontDraw, nullptr};
    // A patterned background, so that keyed-out pixels show.
    ASSERT_TRUE(FillSurfacePixels(g_display.back, 0, 0, 100, 40, [](int x, int y) {
      return MakeColorBody((x * 7) & 0xFF, (y * 13) & 0xFF, 90);
    }));
    // Taken after the pattern is painted, so it holds what the text is drawn over.
    before_ = ReadSurface(g_display.back);
  }
  void TearDown() override {
    SetBlendModeBody(BlendNone, 0);
    DeleteSurface2D(workSurface_);
    DisplayTest::TearDown();
  }

  // Every pixel of the string's glyphs takes `glyph(before)`; every other pixel stays.
  template <typename Glyph>
  void ExpectString(int x, int y, int length, Glyph glyph) {
    const SurfacePixels after = ReadSurface(g_display.back);
    // Bits outside the colour channels are left out of the comparison.
    const std::uint32_t colour = g_display.blitFormat.colorMask;
    for (int py = 0; py < 40; ++py)
      for (int px = 0; px < 100; ++px) {
        // Three characters at x 10 span columns 10 to 24, with glyphs at 10-13, 15-18 and 20-23.
        const bool inString = px >= x && px < x + length * kAdvance && InGlyph(px - x, py - y);
        const std::uint32_t expected = inString ? glyph(before_(px, py)) : before_(px, py);
        ASSERT_EQ(after(px, py) & colour, expected & colour) << px << "," << py;
      }
  }

  int workSurface_ = -1;
  StringFont2D font_{};
  SurfacePixels before_;
};

TEST_F(StringTest, PlainTextIsDrawnStraightIntoTheTarget) {
  const std::uint32_t white = MakeColorBody(255, 255, 255);
  ASSERT_EQ(DrawString2D(10, 20, "abc", white, 0, font_), 0);
  ExpectString(10, 20, 3, [&](std::uint32_t) { return white; });
}

TEST_F(StringTest, BlendedOrSmoothedTextGoesThroughTheWorkSurfaceWithItsBackgroundKeyedOut) {
  if (g_screenColorFormat.ColorBitDepth == 8) GTEST_SKIP() << "8-bit screens only copy";
  const std::uint32_t text = MakeColorBody(250, 40, 120);
  SetBlendModeBody(BlendAlpha, 128);
  SetBrightnessBody(0x808080);
  const RECT area = g_drawState.drawArea;
  ASSERT_EQ(DrawString2D(12, 8, "abcd", text, 0, font_), 0);
  // The colour counts as brightened already: the brightness is white meanwhile, then back.
  EXPECT_EQ(g_drawState.brightness, 0x808080u);
  EXPECT_EQ(g_drawState.drawArea.right, area.right);
  SetBrightnessBody(0xFFFFFF);
  // The rule has white brightness although the draw ran under 0x808080, so text darkened by that
  // setting would fail the comparison.
  const blit_reference::SourceRule rule{
      &g_screenColorFormat, BlendAlpha, 128, 0xFFFFFF, false, true, 0, false};
  ExpectString(12, 8, 4, [&](std::uint32_t d) {
    return blit_reference::ExpectSourcePixel(rule, text, 255, d).pixel;
  });

  // Smoothed text with no blending is copied from the work surface, keyed.
  SetBlendModeBody(BlendNone, 0);
  font_.antialiased = 1;
  // The first string is now part of the background, and the old snapshot would report its pixels
  // as changed.
  before_ = ReadSurface(g_display.back);
  ASSERT_EQ(DrawString2D(3, 30, "xy", text, 0, font_), 0);
  ExpectString(3, 30, 2, [&](std::uint32_t) { return text; });
}

TEST_F(StringTest, TheDrawAreaCutsTheText) {
  const std::uint32_t white = MakeColorBody(255, 255, 255);
  ASSERT_EQ(SetDrawRegionBody(0, 0, 22, 40), 0);
  ASSERT_EQ(DrawString2D(10, 5, "abcdef", white, 0, font_), 0);
  const SurfacePixels after = ReadSurface(g_display.back);
  const std::uint32_t colour = g_display.blitFormat.colorMask;
  // All three columns fall inside glyphs (offsets 11, 12 and 20 from x 10), so only the draw
  // area's exclusive right edge at 22 can keep the last two unchanged.
  EXPECT_EQ(after(21, 5) & colour, white & colour);
  EXPECT_EQ(after(22, 5) & colour, before_(22, 5) & colour);
  EXPECT_EQ(after(30, 5) & colour, before_(30, 5) & colour);
  // A font whose glyphs live in textures is the 3D side's, which does not exist yet.
  font_.textureCache = 1;
  EXPECT_EQ(DrawString2D(0, 0, "a", white, 0, font_), -1);
}

}  // namespace
