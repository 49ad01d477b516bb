// Graphs drawn on four corners through the software path onto the back screen, read back and
// compared with the picture itself or with the blend rules worked out channel by channel over
// the pixels the triangle walk covers.
#include <gtest/gtest.h>

#include <cstdint>

#include "blit_reference.h"
#include "draw2d/draw2d.h"
#include "draw_fixture.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_settings.h"
#include "quad_reference.h"

namespace {

using blit_reference::ExpectSourcePixel;
using blit_reference::Meets;
using blit_reference::SourceRule;

class ModiGraphTest : public DrawTest {
 protected:
  // Graphs stay out of textures, so that every draw takes the software path.
  void BeforeInitDisplay() override { g_display.notUse3D = 1; }

  static int Draw(const CornerPoint (&c)[4], int graph, int transparent) {
    return DrawModiGraphBody(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y, graph,
                             transparent);
  }
};

// Everything below (kCheck, kCheck) on the back screen is compared.
constexpr int kCheck = 96;

// Quads that place the picture pixel for pixel. Upright corners reproduce it. Corner 1 on the
// right shows each row right to left; the left column's samples fall just outside the picture and
// leave it as it was.
TEST_F(ModiGraphTest, UprightAndMirroredQuadsShowThePicturePixelForPixel) {
  const int w = 23, h = 17, x0 = 30, y0 = 20;
  const struct {
    const char* what;
    CornerPoint corners[4];
    int firstColumn, step;  // the destination column showing picture column 0, and the next one
  } cases[] = {
      {"upright", {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}}, x0, 1},
      {"mirrored", {{x0 + w, y0}, {x0, y0}, {x0 + w, y0 + h}, {x0, y0 + h}}, x0 + w, -1},
  };
  const int graph = RandomGraph(w, h, false);
  ASSERT_NE(graph, -1);
  const SurfacePixels source = ReadSurface(GraphSurfaceData(graph)->surface);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScribbleBack(0, 0, kCheck, kCheck);
    const SurfacePixels before = ReadSurface(g_display.back);
    ASSERT_EQ(Draw(c.corners, graph, 0), 0);
    const SurfacePixels after = ReadSurface(g_display.back);
    for (int y = 0; y < kCheck; ++y)
      for (int x = 0; x < kCheck; ++x) {
        const int column = (x - c.firstColumn) * c.step;
        const bool shown = column >= 0 && column < w && y >= y0 && y < y0 + h;
        ASSERT_EQ(after(x, y), shown ? source(column, y - y0) : before(x, y)) << x << "," << y;
      }
  }
}

// Each case: a quad, the draw area and the blend settings. Covered pixels follow the blend rules
// for the picture pixel the walk samples there; where both triangles cover a pixel, the second
// one's result is taken over either the first one's or the pixel as it was (whether the
// destination is read from the target or from a copy is the drawing's own choice); nothing else
// changes.
TEST_F(ModiGraphTest, CoveredPixelsFollowTheBlendRules) {
  const PixelRect wholeScreen{0, 0, 640, 480};
  const CornerPoint turned[4] = {{34, 4}, {78, 26}, {12, 48}, {56, 70}};
  const CornerPoint sheared[4] = {{6, 10}, {46, 14}, {30, 60}, {70, 64}};
  const CornerPoint mirrored[4] = {{80, 70}, {20, 66}, {76, 12}, {16, 8}};
  const struct Case {
    const char* what;
    const CornerPoint (*corners)[4];
    PixelRect area;
    int mode, param;
    std::uint32_t brightness;
    bool alpha;
    int transparent;
  } cases[] = {
      {"copy", &turned, wholeScreen, BlendNone, 0, 0xFFFFFF, false, 0},
      {"copy keyed", &sheared, wholeScreen, BlendNone, 0, 0xFFFFFF, false, 1},
      {"copy with alpha plane", &turned, wholeScreen, BlendNone, 0, 0xFFFFFF, true, 0},
      {"brightness", &mirrored, wholeScreen, BlendNone, 0, 0x80C040, false, 0},
      {"alpha blend", &sheared, wholeScreen, BlendAlpha, 128, 0xFFFFFF, false, 0},
      {"alpha blend, alpha plane, key", &turned, wholeScreen, BlendAlpha, 200, 0xFFFFFF, true, 1},
      {"alpha blend at 0", &turned, wholeScreen, BlendAlpha, 0, 0xFFFFFF, false, 0},
      {"add, brightness", &turned, wholeScreen, BlendAdd, 200, 0xC08040, false, 0},
      {"add with alpha plane", &mirrored, wholeScreen, BlendAdd, 255, 0xFFFFFF, true, 0},
      {"subtract, key", &sheared, wholeScreen, BlendSub, 90, 0xFFFFFF, false, 1},
      {"multiply, key", &turned, wholeScreen, BlendMul, 0, 0xFFFFFF, false, 1},
      {"subtract helper", &turned, wholeScreen, BlendSubHelper, 255, 0xFFFFFF, false, 0},
      {"xor", &sheared, wholeScreen, BlendXor, 0, 0xFFFFFF, false, 0},
      {"cut by the draw area", &turned, {20, 16, 61, 50}, BlendAdd, 150, 0x8080FF, true, 1},
  };
  const int w = 21, h = 13;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int graph = RandomGraph(w, h, c.alpha);
    ASSERT_NE(graph, -1);
    const SurfaceData* data = GraphSurfaceData(graph);
    const SurfacePixels source = ReadSurface(data->surface);
    ScribbleBack(0, 0, kCheck, kCheck);
    const SurfacePixels before = ReadSurface(g_display.back);
    ASSERT_EQ(SetDrawRegionBody(c.area.left, c.area.top, c.area.right, c.area.bottom), 0);
    SetBlendModeBody(c.mode, c.param);
    SetBrightnessBody(c.brightness);
    ASSERT_EQ(Draw(*c.corners, graph, c.transparent), 0);
    SetBlendModeBody(BlendNone, 0);
    SetBrightnessBody(0xFFFFFF);
    ASSERT_EQ(SetDrawRegionBody(0, 0, 640, 480), 0);
    const SurfacePixels after = ReadSurface(g_display.back);

    const SourceRule rule{
        &g_screenColorFormat,       c.mode, c.param, c.brightness, c.alpha, c.transparent != 0,
        SurfaceDataScreenKey(data), true};
    const auto samples = quad_reference::Samples(*c.corners, w, h, c.area);
    const auto expect = [&](const quad_reference::Sample& s, std::uint32_t d) {
      const int a = c.alpha ? data->alphaBlock[s.row * data->alphaPitch + s.column] : 255;
      return ExpectSourcePixel(rule, source(s.column, s.row), a, d);
    };
    const auto was = [&](int x, int y) { return before(x, y); };
    const auto fromTarget = quad_reference::Results(samples, false, expect, was);
    const auto fromCopy = quad_reference::Results(samples, true, expect, was);
    for (int y = 0; y < kCheck; ++y)
      for (int x = 0; x < kCheck; ++x) {
        const auto one = fromTarget.find({x, y});
        if (one == fromTarget.end()) {
          ASSERT_EQ(after(x, y), before(x, y)) << "outside the quad at " << x << "," << y;
          continue;
        }
        const auto other = fromCopy.find({x, y});
        ASSERT_TRUE(Meets(g_screenColorFormat, one->second, before(x, y), after(x, y)) ||
                    Meets(g_screenColorFormat, other->second, before(x, y), after(x, y)))
            << std::hex << "was 0x" << before(x, y) << ", is 0x" << after(x, y) << std::dec
            << " at " << x << "," << y;
      }
    RemoveGraph(graph, 0);
  }
}

TEST_F(ModiGraphTest, QuadsWithoutAreaDrawNothing) {
  const int graph = RandomGraph(8, 8, false);
  ASSERT_NE(graph, -1);
  ScribbleBack(0, 0, kCheck, kCheck);
  const SurfacePixels before = ReadSurface(g_display.back);
  EXPECT_EQ(Draw({{10, 10}, {10, 10}, {10, 10}, {10, 10}}, graph, 0), 0);
  EXPECT_EQ(Draw({{0, 0}, {10, 5}, {20, 10}, {30, 15}}, graph, 0), 0);
  EXPECT_EQ(Draw({{5, 40}, {60, 40}, {20, 40}, {90, 40}}, graph, 0), 0);
  EXPECT_EQ(ReadSurface(g_display.back).values, before.values);
}

TEST_F(ModiGraphTest, FloatCornersAreCutTowardZero) {
  const int graph = RandomGraph(9, 7, false);
  ASSERT_NE(graph, -1);
  const GraphData* record = GetGraphData(graph);
  ASSERT_EQ(PutBoxBody(0, 0, kCheck, kCheck, 0, 1), 0);
  ASSERT_EQ(
      G_DDraw_DrawModiGraphF(-0.9f, 3.99f, 20.5f, 1.2f, 2.7f, 30.01f, 25.9f, 28.5f, record, 0), 0);
  const SurfacePixels fromFloats = ReadSurface(g_display.back);
  ASSERT_EQ(PutBoxBody(0, 0, kCheck, kCheck, 0, 1), 0);
  ASSERT_EQ(Draw({{0, 3}, {20, 1}, {2, 30}, {25, 28}}, graph, 0), 0);
  const SurfacePixels fromInts = ReadSurface(g_display.back);
  // The fills leave the byte above the channels to the driver.
  const std::uint32_t colour = g_display.blitFormat.colorMask;
  int drawn = 0;
  for (int y = 0; y < kCheck; ++y)
    for (int x = 0; x < kCheck; ++x) {
      ASSERT_EQ(fromFloats(x, y) & colour, fromInts(x, y) & colour) << x << "," << y;
      drawn += (fromInts(x, y) & colour) != 0;
    }
  EXPECT_GT(drawn, 100);
}

}  // namespace
