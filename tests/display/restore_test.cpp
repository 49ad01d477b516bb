// The graphics restore: the DirectDraw object and every surface made again around the graphs,
// which keep their handles, and the graphs from files loaded again.
#include <gtest/gtest.h>

#include <fstream>

#include "display_fixture.h"
#include "graph_surface.h"
#include "graphics/graph_load.h"
#include "graphics/graph_restore.h"
#include "image_bytes.h"
#include "pelto.h"
#include "surface_pixels.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_target.h"
#include "image/color_format.h"
#include "system/graphics_restore.h"

namespace {

using RestoreTest = DisplayTest;

// A top-down 24-bit BMP of one colour.
Bytes PlainBmp(int width, int height, int r, int g, int b) {
  BmpFields fields;
  fields.width = width;
  fields.height = -height;
  fields.bitCount = 24;
  const int rowBytes = width * 3;
  fields.pixels = MakeRows(height, rowBytes, (rowBytes + 3) / 4 * 4, [&](int, int i) {
    return static_cast<std::uint32_t>(i % 3 == 0 ? b : i % 3 == 1 ? g : r);
  });
  return MakeBmp(fields);
}

TEST_F(RestoreTest, TheDisplayIsRebuiltAroundTheGraphs) {
  const Bytes file = PlainBmp(6, 5, 200, 100, 50);
  std::ofstream("file.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  const int fromFile = LoadGraphFromFileBody("file.bmp");
  const Bytes memory = PlainBmp(4, 4, 10, 20, 30);
  const int fromMemory =
      CreateGraphFromBufferBody(memory.data(), static_cast<int>(memory.size()), nullptr, 0, 1, 0);
  ASSERT_NE(fromFile, -1);
  ASSERT_NE(fromMemory, -1);
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  SetGraphRestoreCallback(nullptr);

  ASSERT_EQ(RestoreGraphics(), 0);

  // A new object and new screen surfaces, the draw target kept.
  ASSERT_NE(g_display.directDraw, nullptr);
  ASSERT_NE(g_display.primary, nullptr);
  ASSERT_NE(g_display.back, nullptr);
  ASSERT_NE(g_display.clipper, nullptr);
  EXPECT_EQ(g_drawState.drawTarget, SCREEN_BACK);
  EXPECT_EQ(g_drawState.targetSurface, g_display.back);
  // Both graphs kept their handles and have surfaces again; the file's pixels came back.
  ASSERT_NE(GraphSurfaceData(fromFile), nullptr);
  ASSERT_NE(GraphSurfaceData(fromMemory), nullptr);
  ASSERT_NE(GraphSurfaceData(fromFile)->surface, nullptr);
  ASSERT_NE(GraphSurfaceData(fromMemory)->surface, nullptr);
  const std::uint32_t colour = g_display.blitFormat.colorMask;
  EXPECT_EQ(ReadSurface(GraphSurfaceData(fromFile)->surface)(5, 4) & colour,
            MakeColorBody(200, 100, 50) & colour);
  EXPECT_EQ(GetGraphData(fromFile)->lost, 0);
  EXPECT_EQ(GetGraphData(fromMemory)->lost, 1);
  // And the rebuilt display draws.
  ASSERT_EQ(PutGraphBody(0, 0, fromFile, 0), 0);
  EXPECT_EQ(ReadSurface(g_display.back)(5, 4) & colour, MakeColorBody(200, 100, 50) & colour);
  EXPECT_TRUE(LinesInOrder(
      ReadLogLines(),
      {"ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します",
       "ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました", "DirectDraw オブジェクトの取得を行います",
       "グラフィックを復帰します", "ファイル:file.bmp をロードします"}));
}

}  // namespace
