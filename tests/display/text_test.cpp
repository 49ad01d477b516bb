// Text in any language through the fonts' glyph caches: strings walked by character in the
// encoding in force, drawn and measured by code point, with bytes that are no character drawn as
// the font's missing glyph and never swallowing the byte after them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/log.h"
#include "display_fixture.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "graphics/font.h"
#include "image/color_format.h"
#include "pelto.h"
#include "surface_pixels.h"

namespace {

constexpr int kAreaW = 400;
constexpr int kAreaH = 120;

class TextTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
    Clear();
  }
  void TearDown() override {
    for (int font : fonts_) RemoveFontHandle(font);
    DisplayTest::TearDown();
  }

  int MakeFont(const char* face, int size, int type, int charSet) {
    const int font = CreateFontToHandleBody(face, size, -1, type, charSet, -1, -1, -1);
    if (font != -1) fonts_.push_back(font);
    return font;
  }
  static void Clear() {
    ASSERT_TRUE(FillSurfacePixels(g_display.back, 0, 0, kAreaW, kAreaH,
                                  [](int, int) { return MakeColorBody(0, 0, 0); }));
  }
  // Where the text colour landed over the area, as rows of '#' and '.'.
  static std::string Ink(int left, int right) {
    const SurfacePixels after = ReadSurface(g_display.back);
    const std::uint32_t white = MakeColorBody(255, 255, 255);
    std::string ink;
    for (int y = 0; y < kAreaH; ++y) {
      for (int x = left; x < right; ++x) ink += after(x, y) == white ? '#' : '.';
      ink += '\n';
    }
    return ink;
  }

  std::vector<int> fonts_;
};

// "Caf\xE9 des": 0xE9 is a lead byte of Shift-JIS, but the space after it is no trail byte, so it
// is a character of its own and the space and "des" stay. Every character added widens the text.
TEST_F(TextTest, ALeadByteWithoutItsTrailByteSwallowsNothing) {
  const char* line = "Caf\xE9 des";
  for (int charSet : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "character set " << charSet);
    const int font = MakeFont(nullptr, 16, 0, charSet);
    ASSERT_NE(font, -1);
    int previous = 0;
    for (std::size_t length = 1; length <= std::strlen(line); ++length) {
      const std::string part(line, length);
      const int width = MeasureStringWidthBody(part.c_str(), font);
      EXPECT_GT(width, previous) << '"' << part << '"';
      previous = width;
    }
    // The text after the lone lead byte draws as it would alone, where it belongs.
    const int head = MeasureStringWidthBody("Caf\xE9", font);
    const std::uint32_t white = MakeColorBody(255, 255, 255);
    Clear();
    ASSERT_EQ(PutStringWithFontBody(0, 0, line, white, font, 0, 0), 0);
    const std::string whole = Ink(head, kAreaW);
    Clear();
    ASSERT_EQ(PutStringWithFontBody(head, 0, " des", white, font, 0, 0), 0);
    EXPECT_EQ(whole, Ink(head, kAreaW));
    EXPECT_NE(whole.find('#'), std::string::npos);
  }
}

}  // namespace
