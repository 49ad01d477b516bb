// Reading the back screen into graphs held in texture pieces: what each read-back method copies
// (and leaves alone), the method the dispatch remembers for each kind of graph, and the calls
// that copy nothing. Pixels are compared by locking the piece textures. Direct3D renders at 16
// and 32 bits; on the 8-bit screen it stays off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "direct3d_fixture.h"
#include "draw2d/color_format_ddraw.h"
#include "draw2d/draw2d.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d_context.h"
#include "draw3d/graph_pieces.h"
#include "draw3d/screen_readback.h"
#include "draw_fixture.h"
#include "graph_surface.h"
#include "graphics/draw_dispatch.h"
#include "surface_pixels.h"

namespace {

// A graph's pixels as its piece textures hold them, each with the layout of its texture.
struct GraphTexels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> values;
  std::vector<int> formatIndex;
  std::vector<ColorFormat> formats;
  std::uint32_t operator()(int x, int y) const { return values[y * width + x]; }
  const ColorFormat& Format(int x, int y) const { return formats[formatIndex[y * width + x]]; }
};

// Calls visit(graph x, graph y, texture layout, pixel address) for every pixel of the graph,
// under one lock of each piece's texture.
template <typename Visit>
bool VisitTexels(int graph, DWORD lockFlags, Visit visit) {
  const GraphData* record = GetGraphData(graph);
  if (!record || record->surfaceCount == 0) return false;
  for (std::uint32_t i = 0; i < record->surfaceCount; ++i) {
    const Surface3DData* piece = GetSurface3DData(static_cast<int>(record->surfaceHandles[i]));
    const SurfaceData* texture = piece ? GetSurfaceData(piece->textureHandle) : nullptr;
    if (!texture || !texture->surface) return false;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (FAILED(texture->surface->Lock(nullptr, &desc, DDLOCK_WAIT | lockFlags, nullptr)))
      return false;
    ColorFormat format{};
    ColorFormatFromPixelFormat(&desc.ddpfPixelFormat, &format);
    for (int y = 0; y < piece->height; ++y)
      for (int x = 0; x < piece->width; ++x)
        visit(piece->destX + x, piece->destY + y, format,
              static_cast<std::uint8_t*>(desc.lpSurface) + (piece->texY + y) * desc.lPitch +
                  (piece->texX + x) * format.BytesPerPixel);
    texture->surface->Unlock(nullptr);
  }
  return true;
}

GraphTexels ReadGraphTexels(int graph) {
  GraphTexels t;
  QueryGraphSizeBody(graph, &t.width, &t.height);
  t.values.assign(static_cast<std::size_t>(t.width * t.height), 0);
  t.formatIndex.assign(t.values.size(), -1);
  VisitTexels(graph, DDLOCK_READONLY,
              [&](int x, int y, const ColorFormat& format, const std::uint8_t* pixel) {
                if (t.formats.empty() || !SameColorFormat(&t.formats.back(), &format))
                  t.formats.push_back(format);
                std::uint32_t value = 0;
                std::memcpy(&value, pixel, format.BytesPerPixel);
                t.values[y * t.width + x] = value;
                t.formatIndex[y * t.width + x] = static_cast<int>(t.formats.size()) - 1;
              });
  return t;
}

// Whether the texture pixel holds the screen pixel, channel by channel in the texture's width.
// Into a channel as wide or narrower, every copier drops the low bits: no tolerance. Widening a
// 5- or 6-bit screen channel into 8 bits has two rules in use: PixelTransfer scales full to
// full, cutting toward zero, while DirectDraw and GDI repeat the high bits in the low ones; the
// two differ by at most one unit of the wider channel, which is allowed.
bool HoldsScreenPixel(const ColorFormat& texture, std::uint32_t texel, std::uint32_t screen) {
  int rgb[3];
  SplitColor(screen, &rgb[0], &rgb[1], &rgb[2]);
  const ColorFormat& s = g_screenColorFormat;
  const std::uint32_t masks[3] = {texture.RedBitMask, texture.GreenBitMask, texture.BlueBitMask};
  const int shifts[3] = {texture.RedShift, texture.GreenShift, texture.BlueShift};
  const int bits[3] = {texture.RedBits, texture.GreenBits, texture.BlueBits};
  const int screenBits[3] = {s.RedBits, s.GreenBits, s.BlueBits};
  for (int c = 0; c < 3; ++c) {
    const int held = static_cast<int>((texel & masks[c]) >> shifts[c]);
    const int tolerance = bits[c] > screenBits[c] ? 1 : 0;
    if (std::abs(held - (rgb[c] >> (8 - bits[c]))) > tolerance) return false;
  }
  return true;
}

// The three kinds of texture graph: the first has the read-back choice of its own, the other
// two share the second.
enum GraphKind { kPlain, kAlphaChannel, kAlphaTest };

class ReadBackTest : public With3D<DrawTest> {
 protected:
  void SetUp() override {
    With3D::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ScribbleBack(0, 0, 640, 100);
    screen_ = ReadSurface(g_display.back);
  }
  void TearDown() override {
    g_draw3D.targetUnusable = 0;
    for (int graph : graphs_) RemoveGraph(graph, 0);
    With3D::TearDown();
  }

  // A texture graph of the kind whose textures hold random pixels.
  int TextureGraph(int width, int height, GraphKind kind) {
    const int alphaTest = g_graphSystem.settings.alphaTest;
    g_graphSystem.settings.alphaTest = kind == kAlphaTest;
    const int graph = CreateGraph(width, height, 1, kind == kAlphaChannel);
    g_graphSystem.settings.alphaTest = alphaTest;
    if (graph == -1) return -1;
    graphs_.push_back(graph);
    const GraphData* record = GetGraphData(graph);
    if (!record->texture) return -1;
    VisitTexels(graph, 0, [&](int, int, const ColorFormat& format, std::uint8_t* pixel) {
      const std::uint32_t value = static_cast<std::uint32_t>(rng_());
      std::memcpy(pixel, &value, format.BytesPerPixel);
    });
    return graph;
  }

  // The read-back of (x1, y1)-(x2, y2), cut to the screen, landed at (left, top) of the graph
  // read back; every other pixel of it is as it was.
  void ExpectCopied(const GraphTexels& before, const GraphTexels& after, int left, int top, int x1,
                    int y1, int x2, int y2) {
    const int width = std::min(x2, 640) - x1;
    const int height = std::min(y2, 480) - y1;
    for (int y = 0; y < after.height; ++y)
      for (int x = 0; x < after.width; ++x) {
        const bool inside = x >= left && x < left + width && y >= top && y < top + height;
        if (inside)
          ASSERT_TRUE(
              HoldsScreenPixel(after.Format(x, y), after(x, y), screen_(x1 + x - left, y1 + y - top)))
              << "at " << x << "," << y << std::hex << ": texture " << after(x, y) << " screen "
              << screen_(x1 + x - left, y1 + y - top);
        else
          ASSERT_EQ(after(x, y), before(x, y)) << "changed outside the rectangle at " << x << ","
                                               << y;
      }
  }

  bool LogNames(const char* text) {
    for (const std::string& line : ReadLogLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  SurfacePixels screen_;
  std::vector<int> graphs_;
};

// The read-backs each method is put through: a graph of several pieces read whole; a rectangle
// smaller than the graph; a rectangle running past the screen's right edge; a graph derived from
// another, whose pieces sit inside shared textures; graphs with an alpha channel or alpha test.
struct CopyCase {
  const char* name;
  int width, height;
  GraphKind kind;
  int derive[4];  // x, y, width, height inside the graph above; width 0 for none
  int x1, y1, x2, y2;
};

const CopyCase kCopyCases[] = {
    {"whole graph of four pieces", 300, 70, kPlain, {0, 0, 0, 0}, 7, 9, 307, 79},
    {"rectangle smaller than the graph", 300, 70, kPlain, {0, 0, 0, 0}, 3, 2, 103, 42},
    {"past the right edge", 64, 16, kPlain, {0, 0, 0, 0}, 600, 5, 664, 21},
    {"derived graph", 300, 70, kPlain, {20, 10, 250, 40}, 5, 5, 255, 45},
    {"alpha channel graph", 40, 30, kAlphaChannel, {0, 0, 0, 0}, 1, 1, 41, 31},
    {"alpha test graph", 40, 30, kAlphaTest, {0, 0, 0, 0}, 2, 3, 42, 33},
};

class ReadBackMethodTest : public ReadBackTest, public ::testing::WithParamInterface<int> {};

// A method either copies every case correctly or reports that it cannot with a line naming it.
TEST_P(ReadBackMethodTest, CopiesTheRectangleIntoThePiecesOrReportsWhyNot) {
  const int number = GetParam();
  const ReadBackMethod methods[] = {nullptr,
                                    G_D3D_GetDrawScreenGraphFunction1,
                                    G_D3D_GetDrawScreenGraphFunction2,
                                    G_D3D_GetDrawScreenGraphFunction3,
                                    G_D3D_GetDrawScreenGraphFunction4,
                                    G_D3D_GetDrawScreenGraphFunction5};
  const std::string name = "G_D3D_GetDrawScreenGraphFunction" + std::to_string(number);
  std::vector<std::string> refused;
  for (const CopyCase& c : kCopyCases) {
    SCOPED_TRACE(c.name);
    const int source = TextureGraph(c.width, c.height, c.kind);
    ASSERT_NE(source, -1);
    const int target =
        c.derive[2] ? DeriveGraphBody(c.derive[0], c.derive[1], c.derive[2], c.derive[3], source)
                    : source;
    ASSERT_NE(target, -1);
    if (target != source) graphs_.push_back(target);
    const GraphTexels before = ReadGraphTexels(source);
    const int result = methods[number](c.x1, c.y1, c.x2, c.y2, target, 1);
    const GraphTexels after = ReadGraphTexels(source);
    if (result == -1) {
      EXPECT_TRUE(LogNames(name.c_str())) << "failed without saying why";
      refused.push_back(c.name);
      continue;
    }
    ASSERT_EQ(result, 0);
    ExpectCopied(before, after, c.derive[0], c.derive[1], c.x1, c.y1, c.x2, c.y2);
  }
  if (!refused.empty()) {
    std::string cases;
    for (const std::string& r : refused) cases += " [" + r + "]";
    GTEST_SKIP() << name << " cannot copy into these textures here:" << cases;
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, ReadBackMethodTest, ::testing::Range(1, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Function" + std::to_string(info.param);
                         });

// Index in the trial order of the first method other than `skip` that copies into the graph.
int AnotherWorkingMethod(int skip, int graph) {
  for (int i = 0; kReadBackMethods[i]; ++i)
    if (i != skip && kReadBackMethods[i](0, 0, 32, 32, graph, 1) == 0) return i;
  return -1;
}

TEST_F(ReadBackTest, TheFirstWorkingMethodIsRememberedForEachKindOfGraph) {
  const int plain = TextureGraph(32, 32, kPlain);
  const int alpha = TextureGraph(32, 32, kAlphaTest);
  ASSERT_NE(plain, -1);
  ASSERT_NE(alpha, -1);
  ASSERT_EQ(g_d3d.readBackChoice[0], -1);
  ASSERT_EQ(g_d3d.readBackChoice[1], -1);

  ASSERT_EQ(ReadScreenToGraph3D(0, 0, 32, 32, plain, 1), 0);
  const int first = g_d3d.readBackChoice[0];
  EXPECT_EQ(first, 0) << "Function5 comes first and works on system-memory work surfaces";
  EXPECT_EQ(g_d3d.readBackChoice[1], -1) << "graphs with alpha keep their own choice";

  // A later method remembered for graphs without alpha is used as it is, without a search that
  // would bring the first one back; graphs with alpha still search from the start.
  const int later = AnotherWorkingMethod(first, plain);
  if (later == -1) GTEST_SKIP() << "only one method copies into textures here";
  g_d3d.readBackChoice[0] = later;
  const GraphTexels before = ReadGraphTexels(plain);
  ASSERT_EQ(ReadScreenToGraph3D(4, 3, 36, 35, plain, 1), 0);
  EXPECT_EQ(g_d3d.readBackChoice[0], later);
  ExpectCopied(before, ReadGraphTexels(plain), 0, 0, 4, 3, 36, 35);

  ASSERT_EQ(ReadScreenToGraph3D(0, 0, 32, 32, alpha, 1), 0);
  EXPECT_EQ(g_d3d.readBackChoice[1], first);
  EXPECT_EQ(g_d3d.readBackChoice[0], later);
}

// Refused rectangles: every method refuses before copying, so the search ends without a choice
// for the graph's kind (the other kind's stays) and nothing is logged or written.
TEST_F(ReadBackTest, BadRectanglesFailBeforeAnyMethodCopies) {
  const int refused[][4] = {{10, 0, 10, 5},  {10, 0, 5, 5},   {0, 4, 5, 4},  {-1, 0, 5, 5},
                            {0, -1, 5, 5},   {0, 0, 21, 5},   {0, 0, 5, 11}, {641, 0, 650, 5},
                            {0, 481, 5, 485}};
  const std::size_t logLines = ReadLogLines().size();
  for (const GraphKind kind : {kPlain, kAlphaChannel, kAlphaTest}) {
    const int graph = TextureGraph(20, 10, kind);
    ASSERT_NE(graph, -1);
    const int choice = kind == kPlain ? 0 : 1;
    const GraphTexels before = ReadGraphTexels(graph);
    for (const auto& r : refused) {
      g_d3d.readBackChoice[0] = g_d3d.readBackChoice[1] = 2;
      EXPECT_EQ(ReadScreenToGraph3D(r[0], r[1], r[2], r[3], graph, 1), -1)
          << r[0] << "," << r[1] << "," << r[2] << "," << r[3];
      EXPECT_EQ(g_d3d.readBackChoice[choice], -1) << kind;
      EXPECT_EQ(g_d3d.readBackChoice[1 - choice], 2) << kind;
    }
    EXPECT_EQ(ReadGraphTexels(graph).values, before.values);
  }
  EXPECT_EQ(ReadLogLines().size(), logLines);
}

TEST_F(ReadBackTest, AnUnusableTargetCopiesNothing) {
  const int graph = TextureGraph(20, 10, kPlain);
  ASSERT_NE(graph, -1);
  const GraphTexels before = ReadGraphTexels(graph);
  g_draw3D.targetUnusable = 1;
  EXPECT_EQ(ReadScreenToGraph3D(0, 0, 20, 10, graph, 1), 0);
  EXPECT_EQ(ReadGraphTexels(graph).values, before.values);
  EXPECT_EQ(g_d3d.readBackChoice[0], -1);
}

TEST_F(ReadBackTest, GraphsWithoutAValidFirstPieceAreRefused) {
  const int plain = CreateGraph(20, 10, 0, 0);  // one 2D surface, no texture pieces
  ASSERT_NE(plain, -1);
  graphs_.push_back(plain);
  EXPECT_EQ(ReadScreenToGraph3D(0, 0, 20, 10, plain, 1), -1);
  EXPECT_EQ(ReadScreenToGraph3D(0, 0, 20, 10, -1, 1), -1);
  EXPECT_EQ(g_d3d.readBackChoice[0], -1);
}

// The graph side's entry sends texture graphs to the read-back and the others to the 2D copy.
TEST_F(ReadBackTest, CopyScreenToGraphSendsEachGraphToItsSide) {
  const int texture = TextureGraph(30, 20, kPlain);
  const int plain = CreateGraph(30, 20, 0, 0);
  ASSERT_NE(texture, -1);
  ASSERT_NE(plain, -1);
  graphs_.push_back(plain);

  ASSERT_EQ(CopyScreenToGraph(5, 6, 35, 26, plain, 1), 0);
  EXPECT_EQ(g_d3d.readBackChoice[0], -1);
  const SurfacePixels pixels = ReadSurface(GraphSurfaceData(plain)->surface);
  const std::uint32_t colour = g_display.blitFormat.colorMask;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(pixels(x, y) & colour, screen_(5 + x, 6 + y) & colour) << x << "," << y;

  const GraphTexels before = ReadGraphTexels(texture);
  ASSERT_EQ(CopyScreenToGraph(5, 6, 35, 26, texture, 1), 0);
  EXPECT_NE(g_d3d.readBackChoice[0], -1);
  ExpectCopied(before, ReadGraphTexels(texture), 0, 0, 5, 6, 35, 26);
  EXPECT_EQ(CopyScreenToGraph(0, 0, 5, 5, -1, 1), -1);
}

}  // namespace
