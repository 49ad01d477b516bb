// The Direct3D path with the display up: its set-up and log, and graphs and boxes drawn through
// the device, read back from the back screen and compared with what the software side draws
// for the same pictures. Direct3D renders at 16 and 32 bits; on the 8-bit screen it stays off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "direct3d_fixture.h"
#include "draw2d/draw2d.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d.h"
#include "draw3d/direct3d_context.h"
#include "draw3d/draw_calls.h"
#include "draw3d/graph_pieces.h"
#include "draw_fixture.h"
#include "graph_surface.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_settings.h"
#include "graphics/flip.h"
#include "graphics/graph_load.h"
#include "pelto.h"
#include "png_jpeg_encode.h"
#include "surface_pixels.h"
#include "graphics/draw_target.h"
#include "image/color_format.h"
#include "system/graphics_restore.h"

namespace {

class Direct3DTest : public With3D<DrawTest> {
 protected:
  void TearDown() override {
    for (int graph : graphs_) RemoveGraph(graph, 0);
    g_drawState.use3DBoxes = 0;
    With3D::TearDown();
  }

  // A picture of random screen-format pixels (none of them the transparent colour unless
  // asked), loaded into a graph with or without textures.
  struct Picture {
    int width, height;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
  };
  Picture RandomPicture(int width, int height, bool withKey) {
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint32_t c = static_cast<std::uint32_t>(rng_()) & 0xFFFFFF;
        if (withKey && (x + 2 * y) % 7 == 0) c = 0;  // the transparent colour is black
        if (!withKey && c == 0) c = 0x010101;
        p.pixels.push_back(c);
      }
    return p;
  }
  // The picture as a 32-bit image over its own pixels.
  static GraphImage ImageOf(const Picture& picture) {
    GraphImage image{};
    ColorFormatFromMasks(&image.format, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    image.width = picture.width;
    image.height = picture.height;
    image.pitch = picture.width * 4;
    image.pixels = const_cast<std::uint32_t*>(picture.pixels.data());
    return image;
  }
  int GraphOf(const Picture& picture, int texture) {
    const int graph = CreateGraph(picture.width, picture.height, texture, 0);
    if (graph == -1) return -1;
    graphs_.push_back(graph);
    const GraphImage image = ImageOf(picture);
    if (WriteImageToGraph(&image, nullptr, 0, 0, graph, 0) == -1) return -1;
    return graph;
  }
  // A blank graph made while one creation setting (drawable, systemMemory) is on.
  int MadeWith(int GraphSettings::*setting, int width, int height, int texture) {
    g_graphSystem.settings.*setting = 1;
    const int graph = CreateGraph(width, height, texture, 0);
    g_graphSystem.settings.*setting = 0;
    if (graph != -1) graphs_.push_back(graph);
    return graph;
  }
  // The same screen pattern under both drawings.
  void PaintBackground() {
    std::mt19937 pattern(99);
    ASSERT_TRUE(FillSurfacePixels(g_display.back, 0, 0, 160, 120, [&](int, int) {
      return static_cast<std::uint32_t>(pattern()) & PixelMask();
    }));
  }

  // The back screen after draw() over the background pattern, with the device's batch drawn.
  template <typename Draw>
  SurfacePixels Drawn(Draw draw) {
    PaintBackground();
    draw();
    FlushDrawing3D();
    return ReadSurface(g_display.back);
  }

  std::vector<int> graphs_;
};

// Device blending rounds where the software rules cut toward zero. On 32-bit screens brightness
// and blending are two products, each cut on the software side and rounded on the device: up to
// 4 units apart. On 16-bit screens the software side cuts every product to the channel's 5 or 6
// bits while the device works on 8-bit values and narrows once at the end: measured up to three
// steps of a 5-bit channel (25 units) on blended pixels; plain copies match exactly.
int Tolerance() { return g_screenColorFormat.ColorBitDepth == 16 ? 25 : 4; }

struct Comparison {
  int worst = 0;
  int differing = 0;
  int firstX = -1, firstY = -1;  // the first pixel beyond the tolerance
};

Comparison Compare(const SurfacePixels& a, const SurfacePixels& b, int right, int bottom) {
  Comparison c;
  for (int y = 0; y < bottom; ++y)
    for (int x = 0; x < right; ++x) {
      const int d = ChannelDistance(a(x, y), b(x, y));
      c.worst = std::max(c.worst, d);
      if (d <= Tolerance()) continue;
      if (c.differing++ == 0) {
        c.firstX = x;
        c.firstY = y;
      }
    }
  return c;
}

std::ostream& operator<<(std::ostream& out, const Comparison& c) {
  return out << c.differing << " pixels differ, the first at " << c.firstX << "," << c.firstY
             << ", by up to " << c.worst;
}

TEST_F(Direct3DTest, SetUpChoosesADeviceAndLogsItsTextureFormats) {
  EXPECT_NE(g_d3d.object, nullptr);
  EXPECT_EQ(g_d3d.setUp, 1);
  EXPECT_GE(g_d3d.maxTextureSize, g_d3d.minTextureSize);
  EXPECT_EQ(g_d3d.formats[kTextureFormatPlain16].format.ColorBitDepth, 16);
  // Every slot a graph can ask for holds a format.
  for (int slot = 0; slot <= kTextureFormatTargetAlpha; ++slot)
    EXPECT_NE(g_d3d.formats[slot].format.ColorBitDepth, 0) << slot;
  const Device3D& device = g_draw3D.devices[g_draw3D.current];
  EXPECT_EQ(device.inUse, 1);
  EXPECT_EQ(device.batching, 1);
  EXPECT_EQ(device.defaultTarget, g_display.back);
  EXPECT_TRUE(LinesInOrder(ReadLogLines(),
                           {"Direct3D 関連の初期化を行います", "Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します",
                            "Ｄｉｒｅｃｔ３Ｄオブジェクトを取得しました", "３Ｄデバイスを作成します... ３Ｄデバイスの作成に成功しました",
                            "\tテクスチャ最大幅:", "\t\t BIT:16", "\tアルファチャンネル付きグラフィック用",
                            "Direct3D 関連の初期化は正常に終了しました",
                            "３Ｄグラフィック描画機能を使用します"}));
}

TEST_F(Direct3DTest, GraphsWithTexturesLiveInPieces) {
  const int graph = GraphOf(RandomPicture(40, 30, false), 1);
  ASSERT_NE(graph, -1);
  const GraphData* record = GetGraphData(graph);
  ASSERT_EQ(record->texture, 1);
  ASSERT_GE(record->surfaceCount, 1u);
  const Surface3DData* piece = GetSurface3DData(static_cast<int>(record->surfaceHandles[0]));
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->width, 40);
  EXPECT_EQ(piece->height, 30);
}

struct BlendCase {
  int mode, parameter;
  std::uint32_t brightness;
  int transparent;
};

// Every blend mode, with brightness and the transparent colour, on a graph cut by the draw area.
TEST_F(Direct3DTest, PutGraphThroughTheDeviceMatchesTheSoftwareSide) {
  const BlendCase cases[] = {
      {BlendNone, 0, 0xFFFFFF, 0},  {BlendNone, 0, 0xFFFFFF, 1}, {BlendNone, 0, 0xC08040, 0},
      {BlendAlpha, 128, 0xFFFFFF, 0}, {BlendAlpha, 200, 0x80C0FF, 1}, {BlendAdd, 200, 0xFFFFFF, 0},
      {BlendAdd, 90, 0xFF8080, 1},  {BlendSub, 90, 0xFFFFFF, 0}, {BlendSub, 255, 0xFFFFFF, 1},
      {BlendMul, 0, 0xFFFFFF, 0},
  };
  const Picture picture = RandomPicture(50, 40, true);
  const int flat = GraphOf(picture, 0);
  const int textured = GraphOf(picture, 1);
  ASSERT_NE(flat, -1);
  ASSERT_NE(textured, -1);
  ASSERT_EQ(SetDrawRegionBody(10, 10, 150, 110), 0);
  for (const BlendCase& c : cases) {
    SurfacePixels drawn[2];
    for (int side = 0; side < 2; ++side) {
      drawn[side] = Drawn([&] {
        SetBlendModeBody(c.mode, c.parameter);
        SetBrightnessBody(c.brightness);
        ASSERT_EQ(PutGraphBody(-5, 20, side ? textured : flat, c.transparent), 0);
        ASSERT_EQ(PutGraphBody(60, 50, side ? textured : flat, c.transparent), 0);
        SetBlendModeBody(BlendNone, 0);
        SetBrightnessBody(0xFFFFFF);
      });
      ASSERT_FALSE(HasFatalFailure());
    }
    const Comparison c2 = Compare(drawn[0], drawn[1], 160, 120);
    EXPECT_EQ(c2.differing, 0) << "mode " << c.mode << "/" << c.parameter << " brightness "
                               << std::hex << c.brightness << std::dec << " key "
                               << c.transparent << ": " << c2;
  }
}

// An alpha-channel PNG blends by its own alpha on both sides: a smooth edge, not a cut at half
// alpha, and not the factors of an additive draw that came just before it.
TEST_F(Direct3DTest, AnAlphaChannelPictureBlendsByItsAlphaAfterAnAdditiveDraw) {
  PngPicture png;
  png.width = 64;
  png.height = 24;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x)
      for (const int v : {200, 60 + 2 * x, 40 + 5 * y, x * 4 + 2}) png.rows.push_back(v & 0xFF);
  const Bytes bytes = EncodePng(png);
  ASSERT_FALSE(bytes.empty());
  const Picture opaque = RandomPicture(40, 30, false);
  int alpha[2], added[2];
  for (int side = 0; side < 2; ++side) {
    alpha[side] = CreateGraphFromBufferBody(bytes.data(), static_cast<int>(bytes.size()),
                                            nullptr, 0, side, 0);
    ASSERT_NE(alpha[side], -1);
    graphs_.push_back(alpha[side]);
    added[side] = GraphOf(opaque, side);
    ASSERT_NE(added[side], -1);
  }
  ASSERT_EQ(GetGraphData(alpha[1])->texture, 1);
  ASSERT_EQ(SetDrawRegionBody(0, 0, 160, 120), 0);
  SurfacePixels drawn[2];
  for (int side = 0; side < 2; ++side) {
    drawn[side] = Drawn([&] {
      SetBlendModeBody(BlendAdd, 160);
      ASSERT_EQ(PutGraphBody(100, 70, added[side], 0), 0);
      SetBlendModeBody(BlendNone, 0);
      ASSERT_EQ(PutGraphBody(10, 20, alpha[side], 1), 0);
    });
    ASSERT_FALSE(HasFatalFailure());
  }
  const Comparison c = Compare(drawn[0], drawn[1], 160, 120);
  EXPECT_EQ(c.differing, 0) << c;
}

// Where a picture's own alpha shows, as the reference says: drawn with the transparent flag 1 on
// both sides; with 0 the device draws the picture opaque, while the 2D side blends by it all the
// same.
TEST_F(Direct3DTest, APicturesOwnAlphaShowsWithTheTransparentFlagAndOnThe2DSideAlways) {
  PngPicture png;
  png.width = 8;
  png.height = 8;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int i = 0; i < 64; ++i)
    for (const int v : {250, 250, 250, 0}) png.rows.push_back(v);  // white, fully transparent
  const Bytes bytes = EncodePng(png);
  const unsigned int background = MakeColorBody(0, 0, 200);
  const unsigned int white = MakeColorBody(250, 250, 250);
  for (int side = 0; side < 2; ++side)
    for (int transparent = 0; transparent < 2; ++transparent) {
      const int graph = CreateGraphFromBufferBody(bytes.data(), static_cast<int>(bytes.size()),
                                                  nullptr, 0, side, 0);
      ASSERT_NE(graph, -1);
      graphs_.push_back(graph);
      ASSERT_EQ(GetGraphData(graph)->texture, side);
      ASSERT_EQ(PutBoxBody(0, 0, 32, 32, background, 1), 0);
      ASSERT_EQ(PutGraphBody(4, 4, graph, transparent), 0);
      FlushDrawing3D();
      std::uint32_t pixel = 0;
      ASSERT_TRUE(ReadSurfacePixel(g_display.back, 8, 8, &pixel));
      const bool alphaShows = transparent == 1 || side == 0;
      EXPECT_LE(ChannelDistance(pixel, alphaShows ? background : white), Tolerance())
          << (side ? "device" : "2D side") << ", transparent " << transparent;
    }
}

TEST_F(Direct3DTest, ScaledAndMirroredGraphsMatchTheSoftwareSide) {
  const Picture picture = RandomPicture(16, 12, false);
  const int flat = GraphOf(picture, 0);
  const int textured = GraphOf(picture, 1);
  const int boxes[][4] = {{10, 10, 42, 34}, {100, 10, 68, 46}, {5, 100, 69, 76}};
  ASSERT_EQ(SetDrawRegionBody(0, 0, 160, 120), 0);
  for (const auto& b : boxes) {
    SurfacePixels drawn[2];
    for (int side = 0; side < 2; ++side) {
      drawn[side] = Drawn([&] {
        ASSERT_EQ(DrawExtendGraphBody(b[0], b[1], b[2], b[3], side ? textured : flat, 0), 0);
      });
      ASSERT_FALSE(HasFatalFailure());
    }
    const Comparison c = Compare(drawn[0], drawn[1], 160, 120);
    EXPECT_EQ(c.differing, 0) << b[0] << "," << b[1] << "-" << b[2] << "," << b[3] << ": " << c;
  }
}

// A rectangle given as four corners is the scaled drawing; a sheared one covers the
// parallelogram, its inside sampled from the picture.
TEST_F(Direct3DTest, FourCornerGraphsFollowTheirCorners) {
  const Picture picture = RandomPicture(16, 16, false);
  const int textured = GraphOf(picture, 1);
  const SurfacePixels extended =
      Drawn([&] { ASSERT_EQ(DrawExtendGraphBody(20, 20, 52, 52, textured, 0), 0); });
  const SurfacePixels cornered = Drawn(
      [&] { ASSERT_EQ(DrawModiGraphBody(20, 20, 52, 20, 20, 52, 52, 52, textured, 0), 0); });
  ASSERT_FALSE(HasFatalFailure());
  const Comparison same = Compare(extended, cornered, 160, 120);
  EXPECT_EQ(same.differing, 0) << same;

  // Sheared by one pixel per row: row y of the picture lands y pixels to the right. The corners
  // go to the device as given, and the device puts pixel centres on whole coordinates: corners
  // half a texel up and left put texel centres under pixel centres.
  const SurfacePixels sheared = Drawn([&] {
    ASSERT_EQ(PutModiGraph3D(39, 29.5f, 55, 29.5f, 55, 45.5f, 71, 45.5f, textured, 0), 0);
  });
  ASSERT_FALSE(HasFatalFailure());
  int checked = 0;
  for (int y = 1; y < 15; ++y)
    for (int x = 1; x < 15; ++x) {
      const std::uint32_t want = picture.pixels[y * 16 + x];
      const std::uint32_t got = sheared(40 + x + y, 30 + y);
      const std::uint32_t expected = MakeColorBody(want >> 16, (want >> 8) & 0xFF, want & 0xFF);
      EXPECT_LE(ChannelDistance(got, expected), Tolerance()) << x << "," << y;
      ++checked;
    }
  EXPECT_EQ(checked, 14 * 14);

  // A trapezoid is drawn as a bilinear grid: it covers its inside and nothing beyond its
  // corners' box, and its middle shows the middle of the picture.
  const SurfacePixels background = Drawn([] {});
  const SurfacePixels trapezoid =
      Drawn([&] { ASSERT_EQ(PutModiGraph3D(60, 20, 80, 20, 50, 60, 90, 60, textured, 0), 0); });
  ASSERT_FALSE(HasFatalFailure());
  int changedOutside = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const bool inBox = x >= 49 && x <= 90 && y >= 19 && y <= 60;
      // Colour only: the device may rewrite the unused byte of 32-bit pixels.
      if (!inBox && ChannelDistance(trapezoid(x, y), background(x, y)) != 0) ++changedOutside;
    }
  EXPECT_EQ(changedOutside, 0);
  int nearMiddle = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const std::uint32_t want = picture.pixels[(8 + dy) * 16 + 8 + dx];
      if (ChannelDistance(trapezoid(70, 40), MakeColorBody(want >> 16, (want >> 8) & 0xFF,
                                                           want & 0xFF)) <= Tolerance())
        ++nearMiddle;
    }
  EXPECT_GE(nearMiddle, 1) << "the trapezoid's middle is not the picture's middle";
  EXPECT_NE(ChannelDistance(trapezoid(70, 40), background(70, 40)), 0);
}

TEST_F(Direct3DTest, BoxesThroughTheDeviceMatchTheSoftwareSide) {
  const std::uint32_t colour = MakeColorBody(200, 100, 50);
  const int boxes[][5] = {{10, 10, 60, 40, 1}, {70, 50, 20, 30, 1}, {5, 60, 50, 110, 0},
                          {100, 70, 150, 100, 0}};
  const BlendCase modes[] = {{BlendNone, 0, 0xFFFFFF, 0}, {BlendAlpha, 100, 0x80FF80, 0},
                             {BlendAdd, 255, 0xFFFFFF, 0}};
  ASSERT_EQ(SetDrawRegionBody(0, 0, 160, 120), 0);
  for (const BlendCase& m : modes) {
    SurfacePixels drawn[2];
    for (int side = 0; side < 2; ++side) {
      g_drawState.use3DBoxes = side;
      drawn[side] = Drawn([&] {
        SetBlendModeBody(m.mode, m.parameter);
        SetBrightnessBody(m.brightness);
        for (const auto& b : boxes) ASSERT_EQ(PutBoxBody(b[0], b[1], b[2], b[3], colour, b[4]), 0);
        SetBlendModeBody(BlendNone, 0);
        SetBrightnessBody(0xFFFFFF);
      });
      ASSERT_FALSE(HasFatalFailure());
    }
    // The device's lines end one pixel short under Wine's OpenGL, which leaves out the last
    // pixel of every line: the outlines' four line ends are not compared.
    for (const auto& b : boxes) {
      if (b[4]) continue;
      const int ends[4][2] = {
          {b[2] - 1, b[1]}, {b[2] - 1, b[3] - 2}, {b[2] - 1, b[3] - 1}, {b[0], b[3] - 1}};
      for (const auto& e : ends)
        drawn[1].values[e[1] * drawn[1].width + e[0]] = drawn[0](e[0], e[1]);
    }
    const Comparison c = Compare(drawn[0], drawn[1], 160, 120);
    EXPECT_EQ(c.differing, 0) << "mode " << m.mode << ": " << c;
  }
}

// Corners given the other way round draw the same box through the device.
TEST_F(Direct3DTest, BoxCornersMayComeInAnyOrder) {
  g_drawState.use3DBoxes = 1;
  const std::uint32_t colour = MakeColorBody(30, 200, 90);
  for (const int filled : {1, 0}) {
    SurfacePixels drawn[2];
    for (int reversed = 0; reversed < 2; ++reversed) {
      drawn[reversed] = Drawn([&] {
        ASSERT_EQ(reversed ? PutBoxBody(90, 70, 20, 10, colour, filled)
                           : PutBoxBody(20, 10, 90, 70, colour, filled),
                  0);
      });
      ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_EQ(drawn[0].values, drawn[1].values) << "filled " << filled;
  }
}

// Through a blend graph with a hard edge, threshold 0 shows the whole graph and 255 nothing;
// graphs larger than the blend graph, and every graph once it is gone, are refused.
TEST_F(Direct3DTest, ABlendGraphGatesTheDrawing) {
  const Picture picture = RandomPicture(32, 32, false);
  const int graph = GraphOf(picture, 1);
  const int blend = GraphOf(RandomPicture(48, 48, false), 1);
  const int large = GraphOf(RandomPicture(64, 16, false), 1);
  ASSERT_NE(graph, -1);
  ASSERT_NE(blend, -1);
  ASSERT_NE(large, -1);
  ASSERT_EQ(SetDrawRegionBody(0, 0, 160, 120), 0);
  const SurfacePixels plain = Drawn([&] { ASSERT_EQ(PutGraphBody(20, 20, graph, 0), 0); });
  const SurfacePixels background = Drawn([] {});
  ASSERT_FALSE(HasFatalFailure());

  const struct {
    int threshold;
    const SurfacePixels* expected;
  } cases[] = {{0, &plain}, {255, &background}};
  for (const auto& c : cases) {
    const SurfacePixels gated = Drawn([&] {
      ASSERT_EQ(SetBlendGraphSourceBody(blend, c.threshold, 1), 0);
      ASSERT_EQ(PutGraphBody(20, 20, graph, 0), 0);
    });
    ASSERT_FALSE(HasFatalFailure());
    const Comparison result = Compare(*c.expected, gated, 160, 120);
    EXPECT_EQ(result.differing, 0) << "threshold " << c.threshold << ": " << result;
  }
  EXPECT_EQ(PutGraphBody(0, 0, large, 0), -1);
  EXPECT_EQ(DrawExtendGraphBody(0, 0, 64, 16, large, 0), -1);
  // Deleting the blend graph switches it off: every graph draws again.
  RemoveGraph(blend, 0);
  EXPECT_EQ(g_drawState.blendGraph, -1);
  EXPECT_EQ(PutGraphBody(20, 20, graph, 0), 0);
  EXPECT_EQ(DrawExtendGraphBody(20, 20, 52, 52, graph, 0), 0);
  EXPECT_EQ(DrawModiGraphBody(20, 20, 52, 20, 20, 52, 52, 52, graph, 0), 0);
}

// Drawing follows the draw target: into a texture graph made as a render target, then back to
// the screen.
TEST_F(Direct3DTest, ATextureGraphTargetReceivesTheDrawing) {
  const int target = MadeWith(&GraphSettings::drawable, 64, 64, 1);
  ASSERT_NE(target, -1);
  ASSERT_EQ(GetGraphData(target)->texture, 1);
  ASSERT_EQ(SetDrawTargetBody(target), 0);
  ASSERT_EQ(ClearTarget(), 0);
  g_drawState.use3DBoxes = 1;
  ASSERT_EQ(PutBoxBody(8, 8, 24, 24, MakeColorBody(255, 0, 0), 1), 0);
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  const SurfacePixels screen = Drawn([&] { ASSERT_EQ(PutGraphBody(100, 10, target, 0), 0); });
  ASSERT_FALSE(HasFatalFailure());
  const std::uint32_t red = MakeColorBody(255, 0, 0);
  const std::uint32_t black = MakeColorBody(0, 0, 0);
  EXPECT_EQ(screen(100 + 10, 10 + 10), red);
  EXPECT_EQ(screen(100 + 23, 10 + 23), red);
  EXPECT_EQ(screen(100 + 30, 10 + 30), black);
  EXPECT_EQ(screen(100 + 2, 10 + 2), black);
}

// A render target the device refuses fails the draw target on the device's side and leaves it
// unusable there, so that nothing is drawn through the device into the wrong surface.
TEST_F(Direct3DTest, ARenderTargetTheDeviceRefusesIsMarkedUnusable) {
  const int target = MadeWith(&GraphSettings::drawable, 32, 32, 1);
  ASSERT_NE(target, -1);
  Device3DOps refusing = *g_draw3D.ops;
  refusing.setRenderTarget = [](void*, void*) { return -1; };
  const Device3DOps* real = g_draw3D.ops;
  g_draw3D.ops = &refusing;
  const int result = SetDrawTarget3D(target);
  const int unusable = g_draw3D.targetUnusable;
  g_draw3D.ops = real;
  EXPECT_EQ(result, -1);
  EXPECT_EQ(unusable, 1);
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  EXPECT_EQ(g_draw3D.targetUnusable, 0);
}

// On the front screen every drawing call ends its scene, also when it draws nothing.
TEST_F(Direct3DTest, FrontScreenDrawsThatDrawNothingEndTheirScene) {
  const int graph = GraphOf(RandomPicture(16, 16, false), 1);
  ASSERT_NE(graph, -1);
  ASSERT_EQ(SetDrawTargetBody(SCREEN_FRONT), 0);
  ASSERT_EQ(SetDrawRegionBody(0, 0, 100, 100), 0);
  const Device3D& device = g_draw3D.devices[g_draw3D.current];
  EXPECT_EQ(PutGraphBody(300, 300, graph, 0), 0);
  EXPECT_EQ(device.inScene, 0) << "PutGraph";
  EXPECT_EQ(DrawExtendGraphBody(300, 300, 340, 340, graph, 0), 0);
  EXPECT_EQ(device.inScene, 0) << "scaled";
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
}

// BlendSub of a texture graph into a target the device cannot draw into leaves the target as it
// was, as every other drawing through the device does there.
TEST_F(Direct3DTest, SubtractingIntoATargetTheDeviceCannotUseLeavesItAsItWas) {
  const int target = MadeWith(&GraphSettings::systemMemory, 64, 48, 0);
  ASSERT_NE(target, -1);
  ASSERT_EQ(FillGraphColor(target, 200, 150, 100, 255), 0);
  const int textured = GraphOf(RandomPicture(20, 20, false), 1);
  ASSERT_NE(textured, -1);
  ASSERT_EQ(SetDrawTargetBody(target), 0);
  ASSERT_EQ(g_draw3D.targetUnusable, 1);
  SetBlendModeBody(BlendSub, 128);
  PutGraphBody(10, 10, textured, 0);
  SetBlendModeBody(BlendNone, 0);
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  const Surface2D* piece = GraphPiece(target);
  const SurfacePixels pixels = ReadSurface(GraphSurfaceData(target)->surface);
  const std::uint32_t fill = pixels(piece->sourceX + 60, piece->sourceY + 40);
  EXPECT_EQ(pixels(piece->sourceX + 15, piece->sourceY + 15), fill);
}

// The display rebuilt under the graphs: the device and the textures come back with the same
// handles, and the graph system refills the pixels.
TEST_F(Direct3DTest, TheRestorePathKeepsHandlesAndPixels) {
  const Picture picture = RandomPicture(32, 32, false);
  const int graph = GraphOf(picture, 1);
  ASSERT_NE(graph, -1);
  const int piece = static_cast<int>(GetGraphData(graph)->surfaceHandles[0]);
  const SurfacePixels before = Drawn([&] { ASSERT_EQ(PutGraphBody(10, 10, graph, 0), 0); });
  ASSERT_FALSE(HasFatalFailure());

  // A blend graph set across the restore gets its new texture.
  const int blend = GraphOf(RandomPicture(32, 32, false), 1);
  ASSERT_EQ(SetBlendGraphSourceBody(blend, 0, 1), 0);
  ASSERT_EQ(RestoreGraphics(), 0);
  EXPECT_EQ(g_draw3D.devices[g_draw3D.current].blendGraphTexture,
            GetSurfaceData(GetSurface3DData(static_cast<int>(
                                                GetGraphData(blend)->surfaceHandles[0]))
                               ->textureHandle)
                ->surface);
  ASSERT_EQ(SetBlendGraphSourceBody(-1, 0, 0), 0);

  ASSERT_EQ(ReleaseDirect3DForRestore(), 0);
  EXPECT_EQ(g_d3d.object, nullptr);
  EXPECT_EQ(GetSurfaceData(GetSurface3DData(piece)->textureHandle)->surface, nullptr);
  ASSERT_EQ(RestoreDirect3D(), 0);
  ASSERT_NE(g_d3d.object, nullptr);
  ASSERT_NE(GetSurface3DData(piece), nullptr);
  ASSERT_NE(GetSurfaceData(GetSurface3DData(piece)->textureHandle)->surface, nullptr);
  // The graph's pixels come back from its picture.
  const GraphImage image = ImageOf(picture);
  ASSERT_EQ(WriteImageToGraph(&image, nullptr, 0, 0, graph, 0), 0);
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  const SurfacePixels after = Drawn([&] { ASSERT_EQ(PutGraphBody(10, 10, graph, 0), 0); });
  ASSERT_FALSE(HasFatalFailure());
  const Comparison restored = Compare(before, after, 160, 120);
  EXPECT_EQ(restored.differing, 0) << restored;
}

}  // namespace
