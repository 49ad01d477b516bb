// Circles, ovals, triangles and thick lines drawn into the back screen: the software path pixel
// by pixel against the written coverage rules and the per-channel blend rules, clipped by the
// draw region; the Direct3D device against the software path within the device tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "blit_reference.h"
#include "direct3d_fixture.h"
#include "draw2d/shape_spans.h"
#include "draw3d/direct3d.h"
#include "draw_fixture.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_settings.h"
#include "image/color_format.h"
#include "pelto.h"
#include "shape_rules.h"
#include "surface_pixels.h"

namespace {

using blit_reference::ColorRule;
using blit_reference::Expected;

// Draws each entry of a table of shapes into a 64 by 64 corner of the back screen and judges every
// pixel there against a predicate kept beside the drawing call. A case scribbles a background,
// reads it, sets region, blend mode and brightness, draws, puts the settings back, then reads
// again and compares. Those settings are shared by all drawing calls, so each case must restore
// them before the next. The device fixture runs the same table twice over one background,
// switching paths through g_drawState.use3DBoxes.
constexpr int kSide = 64;  // the part of the back screen the shapes draw in

// A shape as a drawing call, and which pixels its rule covers.
struct ShapeCase {
  const char* name;
  // Returns the drawing call's own result, 0 on success; the colour is the caller's, so one entry
  // serves every blend mode.
  std::function<int(unsigned int color)> draw;
  // Knows nothing of the draw region: the tests combine it with their own region check.
  std::function<bool(int x, int y)> covered;
  bool hardwareFill = false;  // a plain box is a hardware fill, which leaves the byte above the
                              // channels to the driver
};

std::vector<ShapeCase> Shapes() {
  using namespace shape_rules;
  // Captures are by value because the returned functions outlive this lambda's arguments and
  // Shapes() itself.
  const auto oval = [](const char* name, int x, int y, int rx, int ry, int fill) {
    return ShapeCase{name,
                     [=](unsigned int c) {
                       // Equal radii go through the circle call, so "circle r7" (7, 7) tests
                       // PutCircleBody and "oval" (12, 5) tests PutOvalBody, while one coverage
                       // rule judges both.
                       return rx == ry ? PutCircleBody(x, y, rx, c, fill)
                                       : PutOvalBody(x, y, rx, ry, c, fill);
                     },
                     [=](int px, int py) {
                       return fill ? InOval(px, py, x, y, rx, ry)
                                   : OnOvalOutline(px, py, x, y, rx, ry);
                     }};
  };
  // Corners are held in 64 bits, the type of the array the coverage rules take, and narrowed only
  // for the drawing call.
  const auto triangle = [](const char* name, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                           std::int64_t y2, std::int64_t x3, std::int64_t y3, int fill) {
    return ShapeCase{name,
                     [=](unsigned int c) {
                       return PutTriangleBody(static_cast<int>(x1), static_cast<int>(y1),
                                              static_cast<int>(x2), static_cast<int>(y2),
                                              static_cast<int>(x3), static_cast<int>(y3), c,
                                              fill);
                     },
                     [=](int px, int py) {
                       const std::int64_t c[3][2] = {{x1, y1}, {x2, y2}, {x3, y3}};
                       return fill ? InTriangle(px, py, c) : OnTriangleOutline(px, py, c);
                     }};
  };
  // Thick lines: their rule is the rectangle's, which the rasteriser's own tests hold it to.
  const auto thick = [](const char* name, int x1, int y1, int x2, int y2, int t) {
    // Worked out once and copied into the predicate, which then asks only for the spans of one row
    // at a time.
    const Shape shape = ThickLineShape(x1, y1, x2, y2, t);
    return ShapeCase{name, [=](unsigned int c) { return PutThickLineBody(x1, y1, x2, y2, c, t); },
                     [=](int px, int py) {
                       ShapeSpan spans[kShapeRowSpans];
                       // Far wider than the 64-pixel square, so this clip never trims a span the
                       // tests look at; clipping to the draw region stays with the caller.
                       const PixelRect all{-1000, -1000, 1000, 1000};
                       // A row can have several spans, each half-open: left 4 and right 7 cover
                       // pixels 4, 5 and 6.
                       const int n = ShapeRowSpans(shape, py, all, spans);
                       for (int i = 0; i < n; ++i)
                         if (px >= spans[i].left && px < spans[i].right) return true;
                       return false;
                     }};
  };
  // The "cut" entries cross the region's edges: "circle cut", centre x 2 and radius 9, reaches
  // from -7 to 11 while the region starts at 3. Zero radii and a triangle with its corners in line
  // cover the degenerate cases.
  return {
      oval("circle r0", 20, 20, 0, 0, 1),      oval("circle r1", 20, 20, 1, 1, 1),
      oval("circle r2 ring", 30, 12, 2, 2, 0), oval("circle r7", 31, 30, 7, 7, 1),
      oval("circle r8 ring", 32, 32, 8, 8, 0), oval("circle cut", 2, 40, 9, 9, 1),
      oval("oval", 40, 20, 12, 5, 1),          oval("oval ring", 24, 44, 6, 11, 0),
      oval("oval cut", 60, 60, 10, 14, 0),     oval("oval flat", 32, 8, 14, 0, 1),
      triangle("triangle", 5, 5, 50, 12, 20, 58, 1),
      triangle("triangle outline", 58, 3, 61, 60, 4, 33, 0),
      triangle("triangle cut", -20, 10, 80, 30, 30, 90, 1),
      triangle("triangle of no area", 5, 5, 20, 20, 35, 35, 1),
      thick("thick line", 4, 50, 60, 8, 5),    thick("level line", 0, 30, 64, 30, 2),
      thick("thick line cut", -10, -10, 70, 40, 9),
      // Boxes subtract through the device as the shapes do.
      ShapeCase{"box", [](unsigned int c) { return PutBoxBody(9, 7, 50, 33, c, 1); },
                [](int x, int y) { return x >= 9 && x < 50 && y >= 7 && y < 33; }, true},
  };
}

class ShapeTest : public DrawTest {};

TEST_F(ShapeTest, TheSoftwarePathCoversThePixelsOfTheRuleByTheBlendRules) {
  const int modes[][2] = {{BlendNone, 0}, {BlendAlpha, 100}, {BlendAdd, 150}, {BlendSub, 255},
                          {BlendMul, 0}};
  const bool eightBit = g_screenColorFormat.ColorBitDepth == 8;
  const std::uint32_t raw = MakeColorBody(250, 130, 60);
  // The draw region cuts the shapes at all four sides.
  const PixelRect region{3, 2, 61, 63};
  for (const ShapeCase& shape : Shapes())
    for (const std::uint32_t brightness : {0xFFFFFFu, 0x80C0FFu})
      for (const auto& mode : modes) {
        if (eightBit && mode[0] != BlendNone) continue;  // 8-bit screens only fill
        SCOPED_TRACE(testing::Message() << shape.name << ", mode " << mode[0] << ", brightness "
                                        << std::hex << brightness);
        // The background is renewed for every case, since blending reads the destination and the
        // last case has changed it.
        ScribbleBack(0, 0, kSide, kSide);
        const SurfacePixels before = ReadSurface(g_display.back);
        ASSERT_EQ(SetDrawRegionBody(region.left, region.top, region.right, region.bottom), 0);
        SetBlendModeBody(mode[0], mode[1]);
        SetBrightnessBody(brightness);
        ASSERT_EQ(shape.draw(raw), 0);
        // Restored before the checks, because a failed pixel assertion leaves the test at once.
        SetBlendModeBody(BlendNone, 0);
        SetBrightnessBody(0xFFFFFF);
        ASSERT_EQ(SetDrawRegionBody(0, 0, 640, 480), 0);
        const SurfacePixels after = ReadSurface(g_display.back);
        const std::uint32_t bright = BrightenColor(&g_screenColorFormat, raw, brightness);
        // Takes the colour both after brightness and as passed in, so the rule can use whichever
        // the blend mode calls for.
        const ColorRule rule{&g_screenColorFormat, mode[0], mode[1], bright, raw, true};
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x) {
            // Half-open like the region itself: x 3 to 60 and y 2 to 62 may change, which leaves
            // an untouched border on all four sides of the square.
            const bool inRegion =
                x >= region.left && x < region.right && y >= region.top && y < region.bottom;
            Expected expected = inRegion && shape.covered(x, y)
                                    ? ExpectColorPixel(rule, before(x, y))
                                    : blit_reference::Unchanged();
            if (shape.hardwareFill) expected.wholePixel = false;
            ASSERT_TRUE(Meets(g_screenColorFormat, expected, before(x, y), after(x, y)))
                << x << "," << y;
          }
      }
}

TEST_F(ShapeTest, BadSizesAreRefusedAndHostileOnesDrawOnlyTheRegion) {
  const std::uint32_t white = MakeColorBody(255, 255, 255);
  ScribbleBack(0, 0, kSide, kSide);
  // Also the reference for the second half: the calls before the region is set must draw nothing,
  // so this still describes the background there.
  const SurfacePixels before = ReadSurface(g_display.back);
  // A negative size fails with -1, while zero thickness or a filled triangle of no area succeeds
  // with 0 and draws nothing.
  EXPECT_EQ(PutCircleBody(10, 10, -1, white, 1), -1);
  EXPECT_EQ(PutOvalBody(10, 10, 4, -2, white, 0), -1);
  EXPECT_EQ(PutThickLineBody(0, 0, 9, 9, white, -3), -1);
  EXPECT_EQ(PutThickLineBody(0, 0, 9, 9, white, 0), 0);
  EXPECT_EQ(PutTriangleBody(1, 1, 5, 5, 9, 9, white, 1), 0);
  EXPECT_EQ(ReadSurface(g_display.back).values, before.values);  // nothing was drawn

  // Sizes at the ends of int draw at once, and only inside the region.
  ASSERT_EQ(SetDrawRegionBody(8, 8, 40, 40), 0);
  // Guards against work that grows with the shape instead of the region: a radius of INT_MAX spans
  // over four billion rows, the region only 32.
  const ULONGLONG start = GetTickCount64();
  // This circle alone fills the region with white. The later calls use the same white, so whatever
  // they add inside keeps the final check true.
  EXPECT_EQ(PutCircleBody(20, 20, INT_MAX, white, 1), 0);
  EXPECT_EQ(PutOvalBody(INT_MIN, INT_MIN, INT_MAX, INT_MAX, white, 0), 0);
  // The distance from INT_MIN to INT_MAX is 4294967295, more than an int can hold, so edge
  // arithmetic has to be wider.
  EXPECT_EQ(PutTriangleBody(INT_MIN, INT_MIN, INT_MAX, INT_MIN, INT_MIN, INT_MAX, white, 0), 0);
  EXPECT_EQ(PutThickLineBody(INT_MIN, INT_MIN, INT_MAX, INT_MAX, white, 1000000), 0);
  EXPECT_EQ(PutPixelBody(INT_MAX, INT_MAX, white), 0);
  EXPECT_LT(GetTickCount64() - start, 2000u);
  ASSERT_EQ(SetDrawRegionBody(0, 0, 640, 480), 0);
  const SurfacePixels after = ReadSurface(g_display.back);
  // Inside the region only the colour bits are compared; outside it the whole pixel value must be
  // unchanged.
  const std::uint32_t colour = g_display.blitFormat.colorMask;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool inRegion = x >= 8 && x < 40 && y >= 8 && y < 40;
      if (inRegion) {
        EXPECT_EQ(after(x, y) & colour, white & colour) << x << "," << y;  // the circle
      } else {
        EXPECT_EQ(after(x, y), before(x, y)) << x << "," << y;
      }
    }
}

class ShapeTest3D : public With3D<DrawTest> {
 protected:
  void TearDown() override {
    // Also runs after a failed assertion has left the loop with the flag at 1, which would
    // otherwise carry into later tests.
    g_drawState.use3DBoxes = 0;
    With3D::TearDown();
  }
};

// Device blending rounds where the software rules cut: the tolerance of the other
// device-against-software tests. Coverage is exact: the device draws each span as a quad.
int Tolerance() { return g_screenColorFormat.ColorBitDepth == 16 ? 25 : 4; }

TEST_F(ShapeTest3D, TheDeviceDrawsWhatTheSoftwarePathDraws) {
  const struct {
    int mode, param;
    std::uint32_t brightness;
  } modes[] = {{BlendNone, 0, 0xFFFFFF}, {BlendAlpha, 100, 0x80FF80}, {BlendAdd, 255, 0xFFFFFF},
               {BlendSub, 200, 0xFFFFFF}};
  const std::uint32_t raw = MakeColorBody(200, 100, 50);
  for (const ShapeCase& shape : Shapes())
    for (const auto& m : modes) {
      SCOPED_TRACE(testing::Message() << shape.name << ", mode " << m.mode);
      SurfacePixels drawn[2];
      ScribbleBack(0, 0, kSide, kSide);
      const SurfacePixels background = ReadSurface(g_display.back);
      // The index is also the switch: 0 draws by software, 1 by the device.
      for (int side = 0; side < 2; ++side) {
        // Both passes start from the same saved background; with different ones, blended results
        // could not be compared.
        ASSERT_TRUE(FillSurfacePixels(g_display.back, 0, 0, kSide, kSide,
                                      [&](int x, int y) { return background(x, y); }));
        g_drawState.use3DBoxes = side;
        ASSERT_EQ(SetDrawRegionBody(3, 2, 61, 63), 0);
        SetBlendModeBody(m.mode, m.param);
        SetBrightnessBody(m.brightness);
        ASSERT_EQ(shape.draw(raw), 0);
        SetBlendModeBody(BlendNone, 0);
        SetBrightnessBody(0xFFFFFF);
        ASSERT_EQ(SetDrawRegionBody(0, 0, 640, 480), 0);
        // Device drawing still pending must reach the surface before it is read.
        FlushDrawing3D();
        drawn[side] = ReadSurface(g_display.back);
      }
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          const bool inRegion = x >= 3 && x < 61 && y >= 2 && y < 63;
          // Where nothing should be drawn, the device's result is held to the background with no
          // tolerance, so an extra pixel at an edge fails.
          if (!inRegion || !shape.covered(x, y)) {
            ASSERT_EQ(ChannelDistance(drawn[1](x, y), background(x, y)), 0)
                << "outside the shape at " << x << "," << y;
            continue;
          }
          ASSERT_LE(ChannelDistance(drawn[0](x, y), drawn[1](x, y)), Tolerance())
              << x << "," << y;
        }
    }
}

}  // namespace
