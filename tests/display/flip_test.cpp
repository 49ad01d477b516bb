// Presents in window mode, vertical-blank waits and the clearing of the draw target.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "draw2d/display.h"
#include "graph_surface.h"
#include "graphics/draw_target.h"
#include "graphics/flip.h"
#include "graphics/graph.h"
#include "image/color_format.h"
#include "pelto.h"
#include "surface_pixels.h"

namespace {

// Drives the present, wait and clear calls by writing known pixels to the back surface, then
// reading the primary or the graph's surface back. Each test sets the draw target first, because
// flips and clears act on whichever target is current. The tests also write g_window and g_display
// directly, so quit and windowScale are put back to 0 once used.
class FlipTest : public DisplayTest {
 protected:
  // Bits outside the colour mask are dropped, so they cannot fail a comparison.
  std::uint32_t Color(std::uint32_t value) const { return value & g_display.blitFormat.colorMask; }
  // The primary's pixel at (x, y) of the client area.
  std::uint32_t ShownAt(int x, int y) const {
    // The primary is indexed in screen coordinates, hence the client area's origin is added.
    const POINT origin = ClientOrigin(window_);
    const SurfacePixels front = ReadSurface(g_display.primary);
    return Color(front(origin.x + x, origin.y + y));
  }
};

TEST_F(FlipTest, APresentCopiesTheBackScreenIntoTheClientArea) {
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  const std::uint32_t red = MakeColorBody(255, 0, 0);
  const std::uint32_t blue = MakeColorBody(0, 0, 255);
  ASSERT_TRUE(WriteSurfacePixel(g_display.back, 0, 0, red));
  // The far corner of the 640 by 480 screen; with (0, 0) it pins both the position and the extent
  // of the copy.
  ASSERT_TRUE(WriteSurfacePixel(g_display.back, 639, 479, blue));
  const std::uint64_t count = GetPresentCountBody();
  ASSERT_EQ(FlipScreenBody(), 0);
  EXPECT_EQ(GetPresentCountBody(), count + 1);
  EXPECT_EQ(ShownAt(0, 0), Color(red));
  EXPECT_EQ(ShownAt(639, 479), Color(blue));
  EXPECT_EQ(ShownAt(1, 1), 0u);
}

TEST_F(FlipTest, TheWindowScaleStretchesThePresent) {
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  const std::uint32_t green = MakeColorBody(0, 255, 0);
  // At scale 0.5 the block at x 200-203, y 100-103 lands on x 100-101, y 50-51. So (101, 51) is
  // green, while (201, 101), inside the unscaled block, stays black.
  for (int y = 100; y < 104; ++y)
    for (int x = 200; x < 204; ++x) ASSERT_TRUE(WriteSurfacePixel(g_display.back, x, y, green));
  g_window.windowScale = 0.5;
  ASSERT_EQ(FlipScreenBody(), 0);
  g_window.windowScale = 0;
  EXPECT_EQ(ShownAt(101, 51), Color(green));
  EXPECT_EQ(ShownAt(201, 101), 0u);
}

TEST_F(FlipTest, OnTheFrontScreenAFlipOnlyWaitsAndCounts) {
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  // This flip leaves (10, 10) black on the primary; the white written afterwards would show only
  // if the second flip copied.
  ASSERT_EQ(FlipScreenBody(), 0);
  ASSERT_TRUE(WriteSurfacePixel(g_display.back, 10, 10, MakeColorBody(255, 255, 255)));
  ASSERT_EQ(SetDrawTargetBody(SCREEN_FRONT), 0);
  const std::uint64_t count = GetPresentCountBody();
  ASSERT_EQ(FlipScreenBody(), 0);
  EXPECT_EQ(GetPresentCountBody(), count + 1);
  EXPECT_EQ(ShownAt(10, 10), 0u);  // nothing was copied
}

TEST_F(FlipTest, AQuitEndsTheVerticalBlankWait) {
  ASSERT_EQ(SetDrawTargetBody(SCREEN_FRONT), 0);
  g_window.quit = 1;
  EXPECT_EQ(WaitVerticalBlankBody(1), -1);
  EXPECT_EQ(FlipScreenBody(), -1);
  g_window.quit = 0;
  // Zeroed so that a non-zero value afterwards proves the wait stored a time.
  g_display.lastPresentTime = 0;
  EXPECT_EQ(WaitVerticalBlankBody(0), 0);
  EXPECT_NE(g_display.lastPresentTime, 0u);
  EXPECT_EQ(WaitVerticalBlankBody(2), 0);
}

TEST_F(FlipTest, ClearingTheBackScreenAndAGraph) {
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  ASSERT_TRUE(WriteSurfacePixel(g_display.back, 3, 4, MakeColorBody(255, 255, 255)));
  ASSERT_EQ(ClearTarget(), 0);
  EXPECT_EQ(Color(ReadSurface(g_display.back)(3, 4)), 0u);

  // A derived graph as target clears the whole surface it shares with its source.
  const int source = CreateGraph(16, 8, 0, 0);
  const int derived = DeriveGraphBody(4, 2, 4, 4, source);
  ASSERT_NE(derived, -1);
  // White everywhere first, so the zeros read below can only come from the clear.
  ASSERT_EQ(FillGraphColor(source, 255, 255, 255, 255), 0);
  ASSERT_EQ(SetDrawTargetBody(derived), 0);
  ASSERT_EQ(ClearTarget(), 0);
  const SurfacePixels pixels = ReadSurface(GraphSurfaceData(source)->surface);
  for (std::uint32_t value : pixels.values) ASSERT_EQ(Color(value), 0u);
}

TEST_F(FlipTest, ClearingTheFrontScreenClearsTheClientArea) {
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  ASSERT_TRUE(WriteSurfacePixel(g_display.back, 20, 30, MakeColorBody(255, 255, 255)));
  ASSERT_EQ(FlipScreenBody(), 0);
  // Without this check the final zero could mean the pixel was never shown.
  ASSERT_NE(ShownAt(20, 30), 0u);
  ASSERT_EQ(SetDrawTargetBody(SCREEN_FRONT), 0);
  ASSERT_EQ(ClearTarget(), 0);
  EXPECT_EQ(ShownAt(20, 30), 0u);
}

}  // namespace
