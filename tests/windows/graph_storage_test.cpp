/*
 * Checks how graphs keep their pixels. A graph's record leads to a 2D surface piece, which holds
 * an offset and a size, and the piece leads to surface data that counts the pieces sharing it.
 * PieceOf and DataOf follow that path, and the tests compare the table counts, the reference
 * counts and the pixels read back after creating, deriving, writing, filling and removing. The
 * draw target and its region are checked through g_drawState. MakePicture supplies pictures whose
 * colours tell their position.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "graph_fixture.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "graphics/graph.h"
#include "pelto.h"
#include "surface_pixels.h"

namespace {

using GraphStorageTest = GraphSystemTest;

// Gives null for a handle with no graph and for a graph whose surface count is not 1, so a test
// can also use it to see that a graph is gone.
const Surface2D* PieceOf(int graph) {
  const GraphData* record = GetGraphData(graph);
  if (!record || record->surfaceCount != 1) return nullptr;
  return GetSurface2D(static_cast<int>(record->surfaceHandles[0]));
}

// Two graphs that share a surface give the same pointer here, which is how the tests recognise
// sharing.
SurfaceData* DataOf(int graph) {
  const Surface2D* piece = PieceOf(graph);
  return piece ? GetSurfaceData(static_cast<int>(piece->surfaceData)) : nullptr;
}

// A 24-bit picture whose pixel (x, y) has red 10x + 1, green 20y + 2, blue x + y.
struct Picture {
  // image.pixels points into bytes, so the two have to stay together. Moving a Picture keeps that
  // buffer, but the image of a copy would still point at the buffer of the original.
  GraphImage image{};
  std::vector<std::uint8_t> bytes;
};

int Red(int x, int) { return 10 * x + 1; }
int Green(int, int y) { return 20 * y + 2; }
int Blue(int x, int y) { return x + y; }

Picture MakePicture(int width, int height) {
  Picture p;
  ColorFormatRGB24(&p.image.format);
  p.image.width = width;
  p.image.height = height;
  // Rows are rounded up to a multiple of 4 bytes: a width of 9 has 27 bytes of colour and a pitch
  // of 28.
  p.image.pitch = (width * 3 + 3) / 4 * 4;
  p.bytes.assign(static_cast<std::size_t>(p.image.pitch) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = &p.bytes[static_cast<std::size_t>(y) * p.image.pitch + x * 3];
      // The bytes of a pixel are in the order blue, green, red. The largest picture here is 10 x
      // 10, whose highest values are 91, 182 and 18, so nothing is cut by the casts.
      px[0] = static_cast<std::uint8_t>(Blue(x, y));
      px[1] = static_cast<std::uint8_t>(Green(x, y));
      px[2] = static_cast<std::uint8_t>(Red(x, y));
    }
  p.image.pixels = p.bytes.data();
  return p;
}

std::uint32_t ScreenColor(int r, int g, int b) {
  return MakeColorInFormat(&g_screenColorFormat, r, g, b);
}

TEST_F(GraphStorageTest, GraphOwnsOneSurfaceOfItsSize) {
  // The graph system keeps surfaces of its own (the default font's work surface).
  const int surfaces = g_surface2D.header.count;
  // The counts are compared with these starting values at the end, because the tables are not
  // empty when the test begins.
  const int datas = g_surfaceData.header.count;
  const int graph = CreateGraph(20, 10, 1, 0);
  ASSERT_EQ(graph, 0x08000000);
  const Surface2D* piece = PieceOf(graph);
  ASSERT_NE(piece, nullptr);
  // The bits from 27 up of a handle tell its kind, so the shift picks out the kind without the
  // slot.
  EXPECT_EQ(GetGraphData(graph)->surfaceHandles[0] >> 27, static_cast<unsigned>(HANDLE_SURFACE2D));
  EXPECT_EQ(piece->owner, graph);
  EXPECT_EQ(piece->width, 20);
  EXPECT_EQ(piece->height, 10);
  const SurfaceData* data = DataOf(graph);
  ASSERT_NE(data, nullptr);
  EXPECT_NE(data->surface, nullptr);
  EXPECT_EQ(data->references, 1);
  EXPECT_EQ(data->width, 20);
  EXPECT_EQ(data->height, 10);

  ASSERT_EQ(RemoveGraph(graph, 0), 0);
  EXPECT_EQ(g_surface2D.header.count, surfaces);
  EXPECT_EQ(g_surfaceData.header.count, datas);
}

TEST_F(GraphStorageTest, SurfaceTablesWorkFromTheirStateAtLoad) {
  // Zeroed tables are what static memory holds before any set-up, so this checks that creating a
  // graph prepares them when nothing has done so before.
  std::memset(&g_surface2D, 0, sizeof g_surface2D);
  std::memset(&g_surfaceData, 0, sizeof g_surfaceData);
  const int graph = CreateGraph(4, 4, 1, 0);
  ASSERT_NE(graph, -1);
  // 0x28000000 is kind 5 shifted up by 27 bits, with slot 0, the first of the emptied table.
  EXPECT_EQ(GetGraphData(graph)->surfaceHandles[0], 0x28000000u);
  EXPECT_NE(DataOf(graph), nullptr);
}

TEST_F(GraphStorageTest, FailedStorageLeavesNoRecord) {
  IDirectDraw7* directDraw = g_display.directDraw;
  // Without the DirectDraw object no surface can be made, which forces the failure after valid
  // arguments. The pointer is put back straight after the call because the tear-down and later
  // steps use the display.
  g_display.directDraw = nullptr;
  EXPECT_EQ(CreateGraph(4, 4, 1, 0), -1);
  g_display.directDraw = directDraw;
  EXPECT_EQ(g_graphTable.header.count, 0);
  const std::string log = ReadLogBytes();
  EXPECT_NE(log.find("グラフィックの作成に失敗しました"), std::string::npos);
}

// A 2D surface keeps its size in 16 signed bits: wider or taller graphs are refused whole.
TEST_F(GraphStorageTest, TwoDimensionalGraphsBeyondTheirFieldsAreRefused) {
  const int graphs = g_graphTable.header.count, surfaces = g_surface2D.header.count;
  // 32768 is one more than 16 signed bits can hold, tried once for the width and once for the
  // height. 40000 is well past the limit.
  for (const auto& size : {std::pair{32768, 2}, std::pair{2, 32768}, std::pair{40000, 1}}) {
    EXPECT_EQ(CreateGraph(size.first, size.second, 0, 0), -1) << size.first << "x" << size.second;
    EXPECT_EQ(g_graphTable.header.count, graphs);
    EXPECT_EQ(g_surface2D.header.count, surfaces);
  }
  const std::string log = ReadLogBytes();
  EXPECT_NE(log.find("２Ｄグラフィックの大きさが許容量を越えました"), std::string::npos);
  const int largest = CreateGraph(32767, 2, 0, 0);
  // The size fits the fields, but the display may still refuse a surface this wide, so a failure
  // here is accepted and only a graph that was made is checked.
  if (largest != -1) {
    EXPECT_EQ(PieceOf(largest)->width, 32767);
    RemoveGraph(largest, 0);
  }
}

TEST_F(GraphStorageTest, DerivedGraphsShareTheSourceSurfaceAtTheirOffset) {
  const int datas = g_surfaceData.header.count;
  const int source = CreateGraph(40, 30, 1, 0);
  // The requested 100 x 100 reaches past the source, so what remains is 40 - 10 = 30 wide and 30 -
  // 5 = 25 high.
  const int derived = DeriveGraphBody(10, 5, 100, 100, source);
  ASSERT_NE(derived, -1);
  const GraphData* record = GetGraphData(derived);
  // Clipped to the source's right and bottom edges.
  EXPECT_EQ(record->width, 30);
  EXPECT_EQ(record->height, 25);
  EXPECT_EQ(record->sourceX, 10);
  EXPECT_EQ(record->sourceY, 5);
  EXPECT_EQ(DataOf(derived), DataOf(source));
  EXPECT_EQ(DataOf(source)->references, 2);

  // Offsets add up along the chain, because a piece is placed relative to the shared surface and
  // not to the graph it came from: 10 + 3 = 13 and 5 + 4 = 9.
  const int inner = DeriveGraphBody(3, 4, 5, 6, derived);
  ASSERT_NE(inner, -1);
  EXPECT_EQ(PieceOf(inner)->sourceX, 13);
  EXPECT_EQ(PieceOf(inner)->sourceY, 9);
  EXPECT_EQ(GetGraphData(inner)->sourceX, 13);
  EXPECT_EQ(DataOf(source)->references, 3);

  // A start on the right or bottom edge leaves nothing to show, as does a width of 0. A negative
  // or far outside start is refused too, and none of the five leaves a record behind.
  const struct {
    int x, y, width, height;
  } refused[] = {{40, 0, 1, 1}, {0, 30, 1, 1}, {-1, 0, 1, 1}, {0, 0, 0, 1}, {50, 0, 1, 1}};
  for (const auto& r : refused) EXPECT_EQ(DeriveGraphBody(r.x, r.y, r.width, r.height, source), -1);
  EXPECT_EQ(g_graphTable.header.count, 3);

  // The surface lives until the last graph showing it goes.
  RemoveGraph(source, 0);
  RemoveGraph(derived, 0);
  // The two earlier graphs are gone, yet the surface is still there with one reference, held by
  // inner. Removing inner brings the table back to its starting count.
  ASSERT_NE(DataOf(inner), nullptr);
  EXPECT_EQ(DataOf(inner)->references, 1);
  RemoveGraph(inner, 0);
  EXPECT_EQ(g_surfaceData.header.count, datas);
}

TEST_F(GraphStorageTest, WrittenPicturesReadBackInTheScreenFormat) {
  const Picture picture = MakePicture(9, 7);
  const int graph = CreateGraph(9, 7, 1, 0);
  // The two numbers after the alpha picture are the place in the picture where reading starts,
  // here its corner.
  ASSERT_EQ(WriteImageToGraph(&picture.image, nullptr, 0, 0, graph, 0), 0);
  IDirectDrawSurface7* surface = DataOf(graph)->surface;
  const SurfacePixels written = ReadSurface(surface);
  ASSERT_EQ(written.width, 9);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x)
      ASSERT_EQ(written(x, y), ScreenColor(Red(x, y), Green(x, y), Blue(x, y))) << x << "," << y;

  // A derived graph filled from (2, 3) of the picture writes into its part of the shared surface.
  const int derived = DeriveGraphBody(4, 1, 3, 2, graph);
  const Picture other = MakePicture(8, 8);
  ASSERT_EQ(WriteImageToGraph(&other.image, nullptr, 2, 3, derived, 0), 0);
  // After the write, the record's source is the place in the picture, 2, and no longer the offset
  // in the shared surface, which was 4.
  EXPECT_EQ(GetGraphData(derived)->sourceX, 2);
  const SurfacePixels shared = ReadSurface(surface);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool inside = x >= 4 && x < 7 && y >= 1 && y < 3;
      // Surface pixel (4, 1) is the derived graph's corner and shows picture pixel (2, 3), so (6,
      // 2) shows (4, 4). Pixels outside the 3 x 2 part must still hold the first picture.
      const int px = inside ? x - 4 + 2 : x;
      const int py = inside ? y - 1 + 3 : y;
      ASSERT_EQ(shared(x, y), ScreenColor(Red(px, py), Green(px, py), Blue(px, py)))
          << x << "," << y;
    }
}

TEST_F(GraphStorageTest, RectanglesLandAtTheirPlaceClippedToTheGraph) {
  const int graph = CreateGraph(6, 6, 1, 0);
  // Painting the graph black first gives the pixels outside the rectangle a known value to compare
  // with.
  ASSERT_EQ(FillGraphColor(graph, 0, 0, 0, 0), 0);
  const Picture picture = MakePicture(10, 10);
  const PixelRect rect{2, 3, 7, 6};  // 5 x 3, of which 2 x 2 fall inside at (4, 4)
  ASSERT_EQ(WriteImageRectToGraph(&picture.image, nullptr, &rect, 4, 4, graph, 0), 0);
  const SurfacePixels pixels = ReadSurface(DataOf(graph)->surface);
  ASSERT_EQ(pixels.width, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      // The rectangle's corner (2, 3) lands at (4, 4), so graph pixel (x, y) shows picture pixel
      // (x - 2, y - 1), and (5, 5) shows (3, 4).
      const bool inside = x >= 4 && y >= 4;
      const std::uint32_t expected =
          inside ? ScreenColor(Red(x - 2, y - 1), Green(x - 2, y - 1), Blue(x - 2, y - 1))
                 : ScreenColor(0, 0, 0);
      ASSERT_EQ(pixels(x, y), expected) << x << "," << y;
    }
  EXPECT_STREQ(GetGraphData(graph)->fileName, "");
}

TEST_F(GraphStorageTest, AlphaPlaneTakesPictureAlphaSeparateAlphaOrOpaque) {
  // A 32-bit picture with alpha 30x + y.
  GraphImage argb{};
  // The alpha mask takes the top byte, which the loop below fills with 30x + y. The highest value
  // is 92 at (3, 2), and the colour bits are the same in each pixel.
  ColorFormatFromMasks(&argb.format, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  argb.width = 4;
  argb.height = 3;
  argb.pitch = 16;
  std::vector<std::uint32_t> argbPixels(12);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      argbPixels[y * 4 + x] = static_cast<std::uint32_t>(30 * x + y) << 24 | 0x123456;
  argb.pixels = argbPixels.data();
  const Picture colour = MakePicture(4, 3);
  const Picture alphaPicture = MakePicture(4, 3);  // red 10x + 1 becomes the alpha

  const struct {
    const char* name;
    const GraphImage* image;
    const GraphImage* alpha;
    int (*expected)(int x, int y);
  } cases[] = {
      {"own alpha", &argb, nullptr, [](int x, int y) { return 30 * x + y; }},
      {"separate alpha", &colour.image, &alphaPicture.image,
       [](int x, int y) { return Red(x, y); }},
      {"no alpha", &alphaPicture.image, nullptr, [](int, int) { return 255; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument is 1 here, and the graph then has an alpha block beside its surface. Each
    // case gets a new graph, so no alpha is left over from the case before.
    const int graph = CreateGraph(4, 3, 1, 1);
    const SurfaceData* data = DataOf(graph);
    ASSERT_NE(data->alphaBlock, nullptr);
    ASSERT_EQ(data->alphaPitch, 4);
    ASSERT_EQ(WriteImageToGraph(c.image, c.alpha, 0, 0, graph, 0), 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(data->alphaBlock[y * 4 + x], c.expected(x, y));
    RemoveGraph(graph, 0);
  }
}

TEST_F(GraphStorageTest, DrawTargetFollowsGraphsAndKeepsTheAreaForTheSameSize) {
  const int first = CreateGraph(32, 16, 1, 0);
  const int second = CreateGraph(32, 16, 1, 0);
  const int other = CreateGraph(8, 8, 1, 0);

  ASSERT_EQ(SetDrawTargetBody(first), 0);
  EXPECT_EQ(g_drawState.drawTarget, first);
  EXPECT_EQ(g_drawState.targetSurface, DataOf(first)->surface);
  EXPECT_EQ(g_graphSystem.targetWidth, 32);
  EXPECT_EQ(g_graphSystem.targetHeight, 16);
  const RECT whole{0, 0, 32, 16};
  EXPECT_EQ(std::memcmp(&g_drawState.drawArea, &whole, sizeof whole), 0);

  // The region is set while first is the target. Since second has the same size, the region is
  // carried over, while the 8 x 8 graph resets it to its whole area.
  SetDrawRegionBody(2, 3, 10, 12);
  ASSERT_EQ(SetDrawTargetBody(second), 0);
  const RECT kept{2, 3, 10, 12};
  EXPECT_EQ(std::memcmp(&g_drawState.drawArea, &kept, sizeof kept), 0);

  ASSERT_EQ(SetDrawTargetBody(other), 0);
  const RECT small{0, 0, 8, 8};
  EXPECT_EQ(std::memcmp(&g_drawState.drawArea, &small, sizeof small), 0);

  // A deleted graph cannot become the target; the current one stays.
  RemoveGraph(first, 0);
  // The handle still has the form of a graph handle, but its graph was removed, so the call fails
  // and changes nothing.
  EXPECT_EQ(SetDrawTargetBody(first), -1);
  EXPECT_EQ(g_drawState.drawTarget, other);
  EXPECT_EQ(SetDrawTargetBody(-3), -1);
  EXPECT_EQ(g_drawState.drawTarget, other);
}

TEST_F(GraphStorageTest, DrawRegionIsOrderedAndClampedToTheTarget) {
  const int graph = CreateGraph(200, 150, 1, 0);
  SetDrawTargetBody(graph);
  const struct {
    RECT request, expected;
    int empty;
  } cases[] = {
      {{100, 100, 0, 0}, {0, 0, 100, 100}, 0},
      {{-5, -5, 10000, 10000}, {0, 0, 200, 150}, 0},
      {{50, 20, 50, 90}, {50, 20, 50, 90}, 1},
      {{300, 10, 400, 20}, {200, 10, 200, 20}, 1},
  };
  for (const auto& c : cases) {
    // Corners given in the wrong order are swapped and each coordinate is then held within 0 and
    // the target's size. The last case starts at 300, past the width of 200, so both its sides
    // become 200 and the area is empty.
    SetDrawRegionBody(c.request.left, c.request.top, c.request.right, c.request.bottom);
    EXPECT_EQ(std::memcmp(&g_drawState.drawArea, &c.expected, sizeof(RECT)), 0)
        << c.request.left << "," << c.request.top << "," << c.request.right << ","
        << c.request.bottom;
    EXPECT_EQ(g_drawState.drawAreaEmpty, c.empty);
    // The request is kept exactly as given, before ordering and clamping, so (100, 100, 0, 0)
    // stays in that order.
    EXPECT_EQ(std::memcmp(&g_drawState.requestedDrawArea, &c.request, sizeof(RECT)), 0);
  }
}

TEST_F(GraphStorageTest, FillColoursEveryPixel) {
  const int graph = CreateGraph(5, 4, 1, 0);
  ASSERT_EQ(FillGraphColor(graph, 200, 100, 50, 255), 0);
  const SurfacePixels pixels = ReadSurface(DataOf(graph)->surface);
  // The size is asserted before the loop so that a failed or wrong read does not lead to pixels
  // outside the copy.
  ASSERT_EQ(pixels.width, 5);
  const std::uint32_t expected = PackColor(&g_screenColorFormat, 200, 100, 50, 255);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixels(x, y), expected);
}

}  // namespace
