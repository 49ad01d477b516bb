// Pixels read back from the back screen and from graphs of both storages, whatever drew them,
// and saved as PNG and BMP files that decode back to the pixels read.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "direct3d_fixture.h"
#include "draw3d/direct3d.h"
#include "draw3d/graph_pieces.h"
#include "draw_fixture.h"
#include "graph_surface.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_target.h"
#include "graphics/flip.h"
#include "graphics/graph_pixels.h"
#include "image/graph_image.h"
#include "image/image_formats.h"
#include "image/pixel_transfer.h"
#include "image_bytes.h"
#include "pelto.h"
#include "surface_pixels.h"

namespace {

std::vector<std::uint32_t> Read(int graph) {
  GraphImage picture{};
  if (ReadGraphPicture(graph, &picture) != 0) return {};
  std::vector<std::uint32_t> pixels = ArgbPixels(picture);
  FreeGraphImage(&picture);
  return pixels;
}

// What a file decodes to by the library's own decoders.
std::vector<std::uint32_t> Decoded(const std::string& file) {
  GraphImage picture{};
  if (LoadGraphImage(file.c_str(), nullptr, 0, 0, 0, &picture) != 0) return {};
  std::vector<std::uint32_t> pixels = ArgbPixels(picture);
  FreeGraphImage(&picture);
  return pixels;
}

// A screen pixel as 0xFFRRGGBB, each channel brought to 8 bits as SplitColor gives it.
std::uint32_t Opaque(std::uint32_t screenPixel) {
  int r = 0, g = 0, b = 0;
  SplitColor(screenPixel, &r, &g, &b);
  return 0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

// Saved as PNG and BMP, each decodes back to the pixels read; a PNG of a graph with alpha keeps
// it, a BMP keeps the colour alone.
void ExpectSavedAsRead(int graph, const std::vector<std::uint32_t>& read, bool alpha) {
  for (const char* file : {"saved.png", "saved.bmp"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(SaveGraphToFileBody(graph, file), 0);
    std::vector<std::uint32_t> expected = read;
    if (!alpha || file[6] == 'b')
      for (std::uint32_t& p : expected) p |= 0xFF000000u;
    EXPECT_EQ(Decoded(file), expected);
  }
}

using GraphPixelsTest = DrawTest;

TEST_F(GraphPixelsTest, TheBackScreenAndAGraphOfItsOwnReadBackAsDrawnAndSave) {
  ScribbleBack(0, 0, 640, 480);
  const SurfacePixels screen = ReadSurface(g_display.back);
  const std::vector<std::uint32_t> read = Read(SCREEN_BACK);
  ASSERT_EQ(read.size(), std::size_t(640 * 480));
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 3)
      ASSERT_EQ(read[y * 640 + x], Opaque(screen(x, y))) << x << "," << y;
  int r = -1, g = -1, b = -1, a = -1;
  ASSERT_EQ(ReadPixelBody(SCREEN_BACK, 639, 479, &r, &g, &b, &a), 0);
  EXPECT_EQ(0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b),
            Opaque(screen(639, 479)));
  EXPECT_EQ(a, 255);
  ExpectSavedAsRead(SCREEN_BACK, read, false);

  // A graph of the 2D side with an alpha plane reads its colours and its alpha.
  const int graph = RandomGraph(37, 21, true);
  ASSERT_NE(graph, -1);
  SurfaceData* data = GraphSurfaceData(graph);
  const SurfacePixels pixels = ReadSurface(data->surface);
  const std::vector<std::uint32_t> graphRead = Read(graph);
  ASSERT_EQ(graphRead.size(), std::size_t(37 * 21));
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 37; ++x) {
      const std::uint32_t alpha = data->alphaBlock[y * data->alphaPitch + x];
      ASSERT_EQ(graphRead[y * 37 + x], (Opaque(pixels(x, y)) & 0xFFFFFF) | alpha << 24)
          << x << "," << y;
    }
  ExpectSavedAsRead(graph, graphRead, true);
}

// The front screen reads where drawing on it goes: the client area in window mode, the screen's
// place on the desktop in full screen of the desktop kind.
TEST_F(GraphPixelsTest, TheFrontScreenReadsWhereDrawingOnItGoes) {
  const POINT client = ClientOrigin(window_);
  const RECT desktopPlace{200, 100, 1160, 820};
  const unsigned int colors[] = {MakeColorBody(250, 130, 10), MakeColorBody(20, 200, 90)};
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "window mode" : "desktop full screen");
    if (kind == 1) {
      g_window.windowMode = 0;
      g_window.fullScreenKind = kFullScreenDesktop;
      g_window.screenPlace = desktopPlace;
    }
    const POINT origin = kind == 0 ? client : POINT{desktopPlace.left, desktopPlace.top};
    ASSERT_EQ(SetDrawTargetBody(SCREEN_FRONT), 0);
    ASSERT_EQ(PutBoxBody(3, 4, 23, 14, colors[kind], 1), 0);
    int r = 0, g = 0, b = 0;
    ASSERT_EQ(ReadPixelBody(SCREEN_FRONT, 10, 10, &r, &g, &b, nullptr), 0);
    EXPECT_EQ(0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b),
              Opaque(colors[kind]));
    const SurfacePixels desktop = ReadSurface(g_display.primary);
    GraphImage picture{};
    ASSERT_EQ(ReadGraphPicture(SCREEN_FRONT, &picture), 0);
    ASSERT_EQ(picture.width, 640);
    const std::vector<std::uint32_t> read = ArgbPixels(picture);
    FreeGraphImage(&picture);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(read[y * 640 + x], Opaque(desktop(origin.x + x, origin.y + y))) << x << "," << y;
  }
  g_window.windowMode = 1;
  g_window.fullScreenKind = kFullScreenExclusive;
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
}

TEST_F(GraphPixelsTest, OutsideAPictureOrOfNoGraphNothingIsReadOrSaved) {
  int r = 7;
  EXPECT_EQ(ReadPixelBody(SCREEN_BACK, 640, 0, &r, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(ReadPixelBody(SCREEN_BACK, -1, 0, &r, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(ReadPixelBody(12345, 0, 0, &r, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(ReadPixelBody(SCREEN_BACK, 0, 0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(SaveGraphToFileBody(SCREEN_BACK, "shot.jpg"), -1);
  EXPECT_EQ(SaveGraphToFileBody(SCREEN_BACK, nullptr), -1);
  EXPECT_EQ(SaveGraphToFileBody(12345, "shot.png"), -1);
  EXPECT_EQ(SaveGraphToFileBody(SCREEN_BACK, "no such folder/shot.png"), -1);
  EXPECT_EQ(GetFileAttributesA("shot.png"), INVALID_FILE_ATTRIBUTES);
}

class GraphPixelsTest3D : public With3D<DrawTest> {};

// What the device drew, into the back screen and into a texture graph that is the draw target,
// reads back once its batch is drawn; a graph held in textures reads the pixels written to it.
TEST_F(GraphPixelsTest3D, WhatTheDeviceDrewAndTexturePiecesReadBack) {
  ScribbleBack(0, 0, 640, 480);
  g_drawState.use3DBoxes = 1;
  const unsigned int orange = MakeColorBody(250, 130, 10);
  ASSERT_EQ(PutBoxBody(10, 10, 50, 30, orange, 1), 0);  // pending in the batch
  const std::vector<std::uint32_t> read = Read(SCREEN_BACK);
  ASSERT_EQ(read.size(), std::size_t(640 * 480));
  EXPECT_EQ(read[20 * 640 + 30], Opaque(orange));
  const SurfacePixels screen = ReadSurface(g_display.back);
  for (int y = 0; y < 480; y += 11)
    for (int x = 0; x < 640; x += 5) ASSERT_EQ(read[y * 640 + x], Opaque(screen(x, y)));
  ExpectSavedAsRead(SCREEN_BACK, read, false);

  // A picture in texture pieces, split across more than one texture.
  std::mt19937 rng(3);
  std::vector<std::uint32_t> picture(600 * 40);
  for (std::uint32_t& p : picture) p = static_cast<std::uint32_t>(rng()) | 0xFF000000u;
  const int graph = CreateGraph(600, 40, 1, 0);
  ASSERT_NE(graph, -1);
  ASSERT_EQ(GetGraphData(graph)->texture, 1);
  GraphImage image{};
  ColorFormatARGB32(&image.format);
  image.width = 600;
  image.height = 40;
  image.pitch = 600 * 4;
  image.pixels = picture.data();
  ASSERT_EQ(WriteImageToGraph(&image, nullptr, 0, 0, graph, 0), 0);
  const std::vector<std::uint32_t> graphRead = Read(graph);
  ASSERT_EQ(graphRead.size(), picture.size());
  // The texture keeps the channels at its own depth: what it reads is the picture brought to
  // that depth and back.
  const SurfaceData* texture = PieceTexture(FirstPiece(GetGraphData(graph)));
  ASSERT_NE(texture, nullptr);
  std::vector<std::uint8_t> stored(600 * 4 * 40);
  PixelTransferRequest narrow{};
  narrow.destPixels = stored.data();
  narrow.destPitch = 600 * 4;
  narrow.destFormat = texture->pixelFormat;
  narrow.srcPixels = picture.data();
  narrow.srcPitch = 600 * 4;
  narrow.srcFormat = &image.format;
  narrow.srcRect = PixelRect{0, 0, 600, 40};
  ASSERT_EQ(PixelTransfer(&narrow), 0);
  GraphImage storedImage{*texture->pixelFormat, 600, 40, 600 * 4, stored.data()};
  std::vector<std::uint32_t> expected = ArgbPixels(storedImage);
  for (std::uint32_t& p : expected) p |= 0xFF000000u;
  EXPECT_EQ(graphRead, expected);

  // A texture graph as the draw target: the device's box lands in it.
  g_graphSystem.settings.drawable = 1;
  const int drawn = CreateGraph(64, 64, 1, 0);
  g_graphSystem.settings.drawable = 0;
  ASSERT_NE(drawn, -1);
  ASSERT_EQ(SetDrawTargetBody(drawn), 0);
  ASSERT_EQ(ClearTarget(), 0);
  ASSERT_EQ(PutBoxBody(8, 8, 24, 24, orange, 1), 0);
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  int r = 0, g = 0, b = 0;
  ASSERT_EQ(ReadPixelBody(drawn, 16, 16, &r, &g, &b, nullptr), 0);
  EXPECT_EQ(0xFF000000u | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b),
            Opaque(orange));
  ASSERT_EQ(ReadPixelBody(drawn, 40, 40, &r, &g, &b, nullptr), 0);
  EXPECT_EQ(r + g + b, 0);
  g_drawState.use3DBoxes = 0;
}

}  // namespace
