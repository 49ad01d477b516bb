// Where full screen of the desktop kind places the screen, and which screen pixel a point of the
// desktop reads back as.
#include <gtest/gtest.h>

#include <climits>

#include "core/screen_fit.h"

namespace {

struct FitCase {
  int width, height, screenWidth, screenHeight;
  FitRect expected;
};

TEST(ScreenFitTest, TheScreenIsStretchedWithItsAspectKeptAndCentred) {
  const FitCase cases[] = {
      {1024, 768, 640, 480, {0, 0, 1024, 768}},      // the same aspect fills the desktop
      {1280, 720, 640, 480, {160, 0, 1120, 720}},    // wider desktop: bars left and right
      {1024, 768, 480, 480, {128, 0, 896, 768}},     // a square screen
      {1024, 768, 640, 400, {0, 64, 1024, 704}},     // a wider screen: bars above and below
      {1920, 1080, 320, 240, {240, 0, 1680, 1080}},  // 4.5 times
      {800, 600, 1024, 768, {0, 0, 800, 600}},       // a larger screen shrinks
      {1023, 767, 640, 480, {0, 0, 1022, 767}},      // the short side cut toward zero, centred
      {1000, 1000, 3, 1, {0, 333, 1000, 666}},
      {0, 768, 640, 480, {0, 0, 0, 0}},  // nothing to fit into
      {1024, 768, 0, 480, {0, 0, 0, 0}},
  };
  for (const FitCase& c : cases) {
    const FitRect r = FitScreenInto(0, 0, c.width, c.height, c.screenWidth, c.screenHeight);
    EXPECT_EQ(r.left, c.expected.left) << c.width << "x" << c.height << " " << c.screenWidth;
    EXPECT_EQ(r.top, c.expected.top) << c.width << "x" << c.height << " " << c.screenWidth;
    EXPECT_EQ(r.right, c.expected.right) << c.width << "x" << c.height << " " << c.screenWidth;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.width << "x" << c.height << " " << c.screenWidth;
  }
  // The area's own corner moves the rectangle with it; sizes at the top of int do not overflow.
  const FitRect moved = FitScreenInto(100, 50, 1280, 720, 640, 480);
  EXPECT_EQ(moved.left, 260);
  EXPECT_EQ(moved.top, 50);
  const FitRect huge = FitScreenInto(0, 0, 1 << 20, 1 << 20, INT_MAX, 1);
  EXPECT_EQ(huge.right - huge.left, 1 << 20);
  EXPECT_EQ(huge.bottom - huge.top, 0);
}

// Each desktop pixel reads as the screen pixel its centre falls in, so every screen pixel is
// reached, in order, and the bars lie outside the screen.
TEST(ScreenFitTest, EveryDesktopPixelReadsAsTheScreenPixelUnderItsCentre) {
  struct Axis {
    int start, size, screen;
  };
  for (const Axis& a : {Axis{0, 1024, 640}, Axis{128, 768, 480}, Axis{0, 640, 640},
                        Axis{7, 1000, 3}, Axis{0, 300, 1000}}) {
    int previous = -1;
    for (int point = a.start; point < a.start + a.size; ++point) {
      const int pixel = ScreenPixelAt(point, a.start, a.size, a.screen);
      const double centre = (point - a.start + 0.5) * a.screen / a.size;
      EXPECT_EQ(pixel, static_cast<int>(centre)) << point;
      EXPECT_GE(pixel, previous);
      previous = pixel;
    }
    if (a.size >= a.screen) {
      EXPECT_EQ(previous, a.screen - 1);
    }
    EXPECT_LT(ScreenPixelAt(a.start - 1, a.start, a.size, a.screen), 0);
    EXPECT_GE(ScreenPixelAt(a.start + a.size, a.start, a.size, a.screen), a.screen);
  }
  EXPECT_EQ(ScreenPixelAt(512, 0, 1024, 640), 320);
  EXPECT_EQ(ScreenPixelAt(5, 0, 0, 640), 0);
}

// Moving the mouse to a screen pixel: the desktop point chosen reads back as that pixel wherever
// the screen is stretched, the pixels beside the screen land in the bars, and no pixel overflows.
TEST(ScreenFitTest, ThePointChosenForAScreenPixelReadsBackAsIt) {
  struct Axis {
    int start, size, screen;
  };
  for (const Axis& a : {Axis{0, 1024, 640}, Axis{128, 768, 480}, Axis{0, 640, 640},
                        Axis{7, 1000, 3}, Axis{0, 1080, 1079}}) {
    for (int pixel = -3; pixel < a.screen + 3; ++pixel) {
      const int point = DesktopPointOf(pixel, a.start, a.size, a.screen);
      EXPECT_EQ(ScreenPixelAt(point, a.start, a.size, a.screen), pixel) << pixel;
      if (pixel >= 0 && pixel < a.screen) {
        EXPECT_GE(point, a.start);
        EXPECT_LT(point, a.start + a.size);
      }
    }
  }
  EXPECT_EQ(DesktopPointOf(320, 0, 1024, 640), 512);
  EXPECT_EQ(DesktopPointOf(INT_MAX, 0, 1024, 640), 26843546);  // 2^24 pixels at 1.6 each
  EXPECT_EQ(DesktopPointOf(INT_MIN, 100, 1024, 640), 100 - 26843545);
  EXPECT_EQ(DesktopPointOf(5, 30, 0, 640), 30);  // nothing placed
  EXPECT_EQ(DesktopPointOf(5, 30, 1024, 0), 30);
}

}  // namespace
