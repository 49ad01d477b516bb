// Drawing tests on the back screen: the display brought up, the back screen as the draw target,
// random pixels to draw over and random graphs to draw. Windows builds only.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "display_fixture.h"
#include "graph_surface.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "pelto.h"
#include "surface_pixels.h"

class DrawTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
    rng_.seed(7);
  }
  void TearDown() override {
    SetBlendModeBody(BlendNone, 0);
    SetBrightnessBody(0xFFFFFF);
    DisplayTest::TearDown();
  }

  std::uint32_t RandomPixel() { return static_cast<std::uint32_t>(rng_()) & PixelMask(); }
  static std::uint32_t PixelMask() {
    const int bytes = g_screenColorFormat.BytesPerPixel;
    return bytes < 4 ? (1u << (bytes * 8)) - 1 : ~0u;
  }
  // Fills the back screen's rectangle with random pixels.
  void ScribbleBack(int left, int top, int right, int bottom) {
    ASSERT_TRUE(FillSurfacePixels(g_display.back, left, top, right, bottom,
                                  [&](int, int) { return RandomPixel(); }));
  }
  // A width x height graph of random pixels (and alpha values, some 0 and 255), a few of them
  // the transparent colour.
  int RandomGraph(int width, int height, bool alpha) {
    const int graph = CreateGraph(width, height, 0, alpha ? 1 : 0);
    SurfaceData* data = GraphSurfaceData(graph);
    if (!data) return -1;
    const std::uint32_t key = SurfaceDataScreenKey(data);
    if (!FillSurfacePixels(data->surface, 0, 0, width, height,
                           [&](int x, int y) { return (x + y) % 5 == 0 ? key : RandomPixel(); }))
      return -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (alpha) {
          const int kind = (x * 3 + y) % 4;
          data->alphaBlock[y * data->alphaPitch + x] =
              static_cast<std::uint8_t>(kind == 0   ? 0
                                        : kind == 1 ? 255
                                                    : rng_());
        }
      }
    return graph;
  }

  std::mt19937 rng_;
};
