// 2D drawing through the library's calls onto the back screen, read back from the surfaces and
// compared with the blend rules worked out channel by channel.
#include <gtest/gtest.h>

#include "blit_reference.h"
#include "draw2d/draw2d.h"
#include "draw_fixture.h"
#include "graph_surface.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "image/color_format.h"
#include "pelto.h"
#include "surface_pixels.h"

namespace {

using blit_reference::ColorRule;
using blit_reference::ExpectColorPixel;
using blit_reference::Expected;
using blit_reference::ExpectSourcePixel;
using blit_reference::Meets;
using blit_reference::SourceRule;

// Every blend mode, with and without alpha plane, brightness and key, through PutGraph at a
// place where the graph is cut by the draw area.
TEST_F(DrawTest, PutGraphDrawsEveryBlendModeByItsRule) {
  if (g_screenColorFormat.ColorBitDepth == 8) GTEST_SKIP() << "8-bit screens only copy";
  // Each pair is a mode and its parameter. Alpha is tried at 0, 128 and 255 to cover both ends of
  // its range as well as the middle.
  const int modes[][2] = {
      {BlendNone, 0}, {BlendAlpha, 0}, {BlendAlpha, 128}, {BlendAlpha, 255},     {BlendAdd, 200},
      {BlendAdd, 0},  {BlendSub, 90},  {BlendMul, 0},     {BlendSubHelper, 255}, {BlendXor, 0}};
  // The area starts inside the graph's rectangle, so the draw has to skip source rows and columns
  // and not just stop early.
  ASSERT_EQ(SetDrawRegionBody(10, 10, 200, 100), 0);
  // Two alpha settings, two brightnesses, two key settings and ten modes make 80 rounds, each with
  // a new graph.
  for (const bool alpha : {false, true})
    for (const std::uint32_t brightness : {0xFFFFFFu, 0xC08040u})
      for (const int transparent : {0, 1})
        for (const auto& mode : modes) {
          const int graph = RandomGraph(23, 17, alpha);
          ASSERT_NE(graph, -1);
          const SurfaceData* data = GraphSurfaceData(graph);
          const SurfacePixels source = ReadSurface(data->surface);
          ScribbleBack(0, 0, 40, 40);
          // Blends read the pixel beneath them, so the old screen is kept as an input to the
          // expected value. It also proves the pixels outside the area untouched.
          const SurfacePixels before = ReadSurface(g_display.back);
          SetBlendModeBody(mode[0], mode[1]);
          SetBrightnessBody(brightness);
          ASSERT_EQ(PutGraphBody(-3, 5, graph, transparent), 0);
          // Mode and brightness are global draw state. They return to neutral before the pixel
          // checks, which leave the test at the first mismatch.
          SetBlendModeBody(BlendNone, 0);
          SetBrightnessBody(0xFFFFFF);
          const SurfacePixels after = ReadSurface(g_display.back);

          const SourceRule rule{
              &g_screenColorFormat,       mode[0], mode[1], brightness, alpha, transparent != 0,
              SurfaceDataScreenKey(data), false};
          for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
              // The 23 by 17 graph placed at (-3, 5) spans x -3 to 19 and y 5 to 21. Cut by the
              // area's corner at (10, 10), x 10 to 19 and y 10 to 21 remain.
              const bool inside = x >= 10 && x < 20 && y >= 10 && y < 22;
              // Undoes the placement at (-3, 5): screen column 10 reads source column 13 and
              // column 19 reads 22, the last one. Outside the visible part the result may be
              // negative, as row 0 gives -5, so it is used only when inside is true.
              const int sx = x + 3;
              const int sy = y - 5;
              // The alpha plane is addressed by its own pitch, not by the graph's width. A graph
              // without one counts as 255, fully opaque.
              const Expected expected =
                  inside ? ExpectSourcePixel(
                               rule, source(sx, sy),
                               alpha ? data->alphaBlock[sy * data->alphaPitch + sx] : 255,
                               before(x, y))
                         : blit_reference::Unchanged();
              ASSERT_TRUE(Meets(g_screenColorFormat, expected, before(x, y), after(x, y)))
                  << "mode " << mode[0] << "/" << mode[1] << " alpha " << alpha << " brightness "
                  << std::hex << brightness << " key " << transparent << " at " << std::dec << x
                  << "," << y;
            }
          // Removed in every round so that the graphs do not pile up over the 80 combinations.
          RemoveGraph(graph, 0);
        }
}

TEST_F(DrawTest, OnAnEightBitScreenEveryPutGraphIsACopy) {
  if (g_screenColorFormat.ColorBitDepth != 8) GTEST_SKIP() << "for 8-bit screens";
  const int graph = RandomGraph(12, 9, false);
  const SurfacePixels source = ReadSurface(GraphSurfaceData(graph)->surface);
  // The parameter 77 and the dimmed brightness would visibly change the pixels if either were
  // applied; the result still has to equal the source value for value.
  for (const int mode : {BlendAlpha, BlendAdd, BlendSub, BlendMul, BlendXor}) {
    ScribbleBack(0, 0, 20, 20);
    SetBlendModeBody(mode, 77);
    SetBrightnessBody(0x406080);
    ASSERT_EQ(PutGraphBody(4, 5, graph, 0), 0);
    const SurfacePixels after = ReadSurface(g_display.back);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) ASSERT_EQ(after(4 + x, 5 + y), source(x, y)) << mode;
  }
}

TEST_F(DrawTest, AlphaAt255OnAnOpaqueGraphIsAPlainCopy) {
  const int graph = RandomGraph(8, 8, false);
  ScribbleBack(0, 0, 20, 20);
  ASSERT_EQ(PutGraphBody(2, 2, graph, 0), 0);
  const SurfacePixels plain = ReadSurface(g_display.back);
  // The screen is scribbled over again so that the pixels of the first draw cannot pass for those
  // of the second.
  ScribbleBack(0, 0, 20, 20);
  SetBlendModeBody(BlendAlpha, 255);
  ASSERT_EQ(PutGraphBody(2, 2, graph, 0), 0);
  const SurfacePixels blended = ReadSurface(g_display.back);
  // Whole pixels are compared without the colour mask, so the bits above the channels have to
  // match too.
  for (int y = 2; y < 10; ++y)
    for (int x = 2; x < 10; ++x) ASSERT_EQ(blended(x, y), plain(x, y)) << x << "," << y;
}

TEST_F(DrawTest, NothingIsDrawnOutsideOrIntoAnEmptyArea) {
  const int graph = RandomGraph(8, 8, false);
  ScribbleBack(0, 0, 64, 64);
  const SurfacePixels before = ReadSurface(g_display.back);
  ASSERT_EQ(SetDrawRegionBody(20, 20, 40, 40), 0);
  // The right edge is not part of the area, so a graph starting at x 40 misses it altogether. A
  // draw that is cut away entirely still returns 0.
  EXPECT_EQ(PutGraphBody(40, 0, graph, 0), 0);
  EXPECT_EQ(PutGraphBody(12, 12, graph, 0), 0);  // ends where the area starts
  EXPECT_EQ(G_DDraw_DrawLine(0, 0, 19, 0, MakeColorBody(255, 255, 255)), 0);
  // Equal left and right edges are accepted and make an empty area, which is recorded in a flag;
  // draws then succeed without touching a pixel.
  ASSERT_EQ(SetDrawRegionBody(30, 30, 30, 50), 0);
  EXPECT_EQ(g_drawState.drawAreaEmpty, 1);
  EXPECT_EQ(PutGraphBody(30, 30, graph, 0), 0);
  EXPECT_EQ(PutBoxBody(0, 0, 64, 64, MakeColorBody(255, 255, 255), 1), 0);
  // Compares the entire screen, so a stray pixel anywhere would show, not only one near the area.
  EXPECT_EQ(ReadSurface(g_display.back).values, before.values);
  // The full area comes back first, so that the -1 below is due to the unknown handle and not to
  // an empty area.
  ASSERT_EQ(SetDrawRegionBody(0, 0, 640, 480), 0);
  EXPECT_EQ(PutGraphBody(0, 0, graph + 1, 0), -1);
}

TEST_F(DrawTest, AnOutlinedBoxIsItsFourEdgesInside) {
  const std::uint32_t white = MakeColorBody(255, 255, 255);
  ASSERT_EQ(PutBoxBody(10, 10, 20, 20, white, 0), 0);
  const SurfacePixels pixels = ReadSurface(g_display.back);
  const std::uint32_t colour = g_display.blitFormat.colorMask;
  // Scans five pixels beyond the box on each side, which catches an edge drawn one step too far
  // out.
  for (int y = 5; y < 25; ++y)
    for (int x = 5; x < 25; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
      // The far corner (20, 20) is left out, so the right and bottom edges lie at 19.
      const bool edge = inside && (x == 10 || x == 19 || y == 10 || y == 19);
      EXPECT_EQ(pixels(x, y) & colour, edge ? white & colour : 0u) << x << "," << y;
    }
}

TEST_F(DrawTest, BoxesAndLinesBlendTheirColourByItsRule) {
  if (g_screenColorFormat.ColorBitDepth == 8) GTEST_SKIP() << "8-bit screens only fill";
  const int modes[][2] = {{BlendNone, 0},  {BlendAlpha, 100}, {BlendAlpha, 255}, {BlendAdd, 150},
                          {BlendSub, 255}, {BlendMul, 0},     {BlendXor, 0}};
  const std::uint32_t raw = MakeColorBody(250, 130, 60);
  for (const std::uint32_t brightness : {0xFFFFFFu, 0x80C0FFu})
    for (const auto& mode : modes) {
      ScribbleBack(0, 0, 30, 30);
      const SurfacePixels before = ReadSurface(g_display.back);
      SetBlendModeBody(mode[0], mode[1]);
      SetBrightnessBody(brightness);
      ASSERT_EQ(PutBoxBody(2, 3, 12, 9, raw, 1), 0);
      ASSERT_EQ(G_DDraw_DrawLine(15, 20, 25, 25, raw), 0);
      SetBlendModeBody(BlendNone, 0);
      SetBrightnessBody(0xFFFFFF);
      const SurfacePixels after = ReadSurface(g_display.back);
      // The rule takes the colour both as given and after brightening, so the brightened value is
      // worked out here with the library's own helper.
      const std::uint32_t bright = BrightenColor(&g_screenColorFormat, raw, brightness);
      // The line (15, 20)-(25, 25) steps down every second pixel.
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
          // The box from (2, 3) to (12, 9) fills columns 2 to 11 and rows 3 to 8.
          const bool box = x >= 2 && x < 12 && y >= 3 && y < 9;
          // Columns 15 and 16 lie on row 20, 17 and 18 on row 21, and column 24 on row 24. The end
          // point (25, 25) is not drawn.
          const bool line = x >= 15 && x < 25 && y == 20 + (x - 15) / 2;
          const ColorRule rule{&g_screenColorFormat, mode[0], mode[1], bright, raw, box};
          Expected expected =
              box || line ? ExpectColorPixel(rule, before(x, y)) : blit_reference::Unchanged();
          // A hardware fill leaves the byte above the channels to the driver.
          if (box) expected.wholePixel = false;
          ASSERT_TRUE(Meets(g_screenColorFormat, expected, before(x, y), after(x, y)))
              << "mode " << mode[0] << "/" << mode[1] << " at " << x << "," << y;
        }
    }
}

TEST_F(DrawTest, ScaledDrawingPicksSourceColumnsAndMirrors) {
  const int graph = CreateGraph(2, 1, 0, 0);
  SurfaceData* data = GraphSurfaceData(graph);
  const std::uint32_t a = MakeColorBody(255, 0, 0);
  const std::uint32_t b = MakeColorBody(0, 0, 255);
  ASSERT_TRUE(WriteSurfacePixel(data->surface, 0, 0, a));
  ASSERT_TRUE(WriteSurfacePixel(data->surface, 1, 0, b));
  ASSERT_EQ(DrawExtendGraphBody(0, 0, 5, 1, graph, 0), 0);
  ASSERT_EQ(DrawExtendGraphBody(15, 2, 10, 3, graph, 0), 0);  // right to left
  const SurfacePixels pixels = ReadSurface(g_display.back);
  const std::uint32_t colour = g_display.blitFormat.colorMask;
  // Two source columns stretched over five pixels: pixel x takes column x * 2 / 5 cut down, so x 2
  // gives 0 and x 3 gives 1.
  const std::uint32_t row0[] = {a, a, a, b, b};
  // Not simply the first row reversed. The picking still steps from the left edge but starts at
  // the last source column, so the right-hand colour gets the three pixels.
  const std::uint32_t row2[] = {b, b, b, a, a};
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(pixels(x, 0) & colour, row0[x] & colour) << x;
    EXPECT_EQ(pixels(10 + x, 2) & colour, row2[x] & colour) << x;
  }
  // At its own size it is the plain draw.
  ASSERT_EQ(DrawExtendGraphBody(0, 5, 2, 6, graph, 0), 0);
  EXPECT_EQ(ReadSurface(g_display.back)(1, 5) & colour, b & colour);
}

// A window partly above and left of the desktop: the front screen's region starts where the
// desktop does, or where the caller asked when that lies further in.
TEST_F(DrawTest, TheFrontScreenRegionKeepsTheCallersEdgesInsideTheDesktop) {
  ASSERT_EQ(SetDrawTargetBody(SCREEN_FRONT), 0);
  // The clip is altered by hand instead of moving the window, and it is global state, so it has to
  // be put back before the test ends.
  const RECT saved = g_drawState.windowClip;
  g_drawState.windowClip.left = -30;
  g_drawState.windowClip.top = -20;
  struct Case {
    int x1, y1, left, top;
  };
  // With the window at -30, -20 the first visible client column is 30 and the first visible row
  // 20. Each axis takes the larger of that and the request, independently: (25, 60) becomes (30,
  // 60).
  for (const Case c : {Case{50, 40, 50, 40}, Case{10, 5, 30, 20}, Case{25, 60, 30, 60}}) {
    ASSERT_EQ(SetDrawRegionBody(c.x1, c.y1, 200, 150), 0);
    EXPECT_EQ(g_drawState.drawArea.left, c.left) << c.x1 << "," << c.y1;
    EXPECT_EQ(g_drawState.drawArea.top, c.top) << c.x1 << "," << c.y1;
  }
  g_drawState.windowClip = saved;
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
}

TEST_F(DrawTest, DrawingOnTheFrontScreenLandsInTheClientArea) {
  ASSERT_EQ(SetDrawTargetBody(SCREEN_FRONT), 0);
  const POINT origin = ClientOrigin(window_);
  EXPECT_EQ(g_drawState.windowClip.left, origin.x);
  EXPECT_EQ(g_drawState.windowClip.top, origin.y);
  const std::uint32_t white = MakeColorBody(255, 255, 255);
  ASSERT_EQ(PutBoxBody(3, 4, 6, 8, white, 1), 0);
  const SurfacePixels front = ReadSurface(g_display.primary);
  const std::uint32_t colour = g_display.blitFormat.colorMask;
  // The box is drawn in client coordinates but the primary surface is read in desktop ones, so the
  // client origin is added. (5, 7) is the last pixel inside and (6, 7) the first beyond it.
  EXPECT_EQ(front(origin.x + 3, origin.y + 4) & colour, white & colour);
  EXPECT_EQ(front(origin.x + 5, origin.y + 7) & colour, white & colour);
  EXPECT_EQ(front(origin.x + 6, origin.y + 7) & colour, 0u);
}

TEST_F(DrawTest, SurfaceCopiesByBothMethods) {
  const int graph = RandomGraph(16, 16, false);
  const SurfaceData* data = GraphSurfaceData(graph);
  const SurfacePixels source = ReadSurface(data->surface);
  // Both methods have to give the same pixels. The target is scribbled over each time, so the
  // second cannot pass on what the first left behind.
  for (const int method : {0, 1}) {
    ScribbleBack(0, 0, 40, 40);
    // The right and bottom edges are left out, so this is 10 by 6 pixels, matching the loops
    // below.
    const RECT rect{2, 3, 12, 9};
    ASSERT_EQ(SurfaceCopy(g_display.back, data->surface, 20, 21, rect, method), 0);
    const SurfacePixels after = ReadSurface(g_display.back);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(after(20 + x, 21 + y), source(2 + x, 3 + y)) << method << ":" << x << "," << y;
  }
}

TEST_F(DrawTest, AScreenRectangleIsCopiedIntoAGraph) {
  ScribbleBack(0, 0, 64, 64);
  const SurfacePixels back = ReadSurface(g_display.back);
  const int source = CreateGraph(32, 32, 0, 0);
  // The derived graph is a 20 by 20 piece of the source at (8, 4) and has no surface of its own,
  // so the copy has to land in the source's surface shifted by that offset.
  const int derived = DeriveGraphBody(8, 4, 20, 20, source);
  const GraphData* record = GetGraphData(derived);
  ASSERT_EQ(CopyScreenToGraph2D(5, 6, 15, 16, record, 1), 0);
  const SurfacePixels pixels = ReadSurface(GraphSurfaceData(source)->surface);
  const std::uint32_t colour = g_display.blitFormat.colorMask;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      ASSERT_EQ(pixels(8 + x, 4 + y) & colour, back(5 + x, 6 + y) & colour) << x << "," << y;
  // Refused: inverted or empty rectangles, a start outside the screen, more than the graph.
  const int refused[][4] = {
      {10, 0, 5, 5}, {0, 5, 5, 5}, {-1, 0, 5, 5}, {640, 0, 650, 5}, {0, 0, 21, 5}};
  for (const auto& r : refused)
    EXPECT_EQ(CopyScreenToGraph2D(r[0], r[1], r[2], r[3], record, 1), -1);
}

TEST_F(DrawTest, RemovingTheTargetGraphSendsDrawingToTheBackScreen) {
  const int graph = CreateGraph(50, 40, 0, 0);
  ASSERT_EQ(SetDrawTargetBody(graph), 0);
  EXPECT_EQ(g_drawState.targetSurface, GraphSurfaceData(graph)->surface);
  ASSERT_EQ(SetDrawRegionBody(5, 5, 30, 30), 0);
  // The surface goes away with the graph, so the draw state has to move to another target first or
  // it would keep a pointer to a released surface.
  ASSERT_EQ(RemoveGraph(graph, 0), 0);
  EXPECT_EQ(g_drawState.drawTarget, SCREEN_BACK);
  EXPECT_EQ(g_drawState.targetSurface, g_display.back);
  EXPECT_EQ(g_drawState.drawArea.right, 640);  // another size: the whole target
  EXPECT_EQ(PutBoxBody(0, 0, 2, 2, MakeColorBody(255, 255, 255), 1), 0);
}

TEST_F(DrawTest, ATargetOfTheSameSizeKeepsTheDrawArea) {
  const int first = CreateGraph(50, 40, 0, 0);
  const int second = CreateGraph(50, 40, 0, 0);
  ASSERT_EQ(SetDrawTargetBody(first), 0);
  ASSERT_EQ(SetDrawRegionBody(5, 6, 30, 31), 0);
  // Both graphs are 50 by 40, so the area 5, 6 to 30, 31 still fits and stays. The switch to the
  // 640 by 480 back screen changes the size and opens the area to the whole target.
  ASSERT_EQ(SetDrawTargetBody(second), 0);
  EXPECT_EQ(g_drawState.drawArea.left, 5);
  EXPECT_EQ(g_drawState.drawArea.bottom, 31);
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  EXPECT_EQ(g_drawState.drawArea.right, 640);
}

}  // namespace
