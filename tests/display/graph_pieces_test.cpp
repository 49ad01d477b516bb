// Graphs kept in texture pieces with the Direct3D side up: how graphs are cut at the device's
// texture limits, pictures read back from the textures, derived graphs sharing their source's
// textures, and the piece table's limits and handle checks. Direct3D renders at 16 and 32 bits;
// on the 8-bit screen it stays off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "direct3d_fixture.h"
#include "display_fixture.h"
#include "draw3d/direct3d_context.h"
#include "draw3d/graph_pieces.h"
#include "draw3d/texture_split.h"
#include "surface_pixels.h"

namespace {

// Fixture for the tests below. Graphs made through TextureGraph or Derive are noted in graphs_ and
// removed at the end, so a test that stops at a failed ASSERT leaves none of them behind.
class GraphPiecesTest : public With3D<DisplayTest> {
 protected:
  void SetUp() override {
    With3D::SetUp();
    // A fatal failure or a skip in the base SetUp merely returns from that function, so it has to
    // be checked here before the screen is queried.
    if (HasFatalFailure() || IsSkipped()) return;
    // Black as the transparent colour is what Holds assumes when it expects a texel without alpha.
    g_drawState.transparentColor = 0;
    int screenHeight = 0;
    QueryScreenSize(&screenWidth_, &screenHeight);
    // A fixed seed gives a test the same pictures on every run, so a mismatch can be reproduced.
    rng_.seed(11);
  }
  void TearDown() override {
    // The graphs go first, while the base fixture has not yet been torn down.
    for (int graph : graphs_) RemoveGraph(graph, 0);
    With3D::TearDown();
  }

  int TextureGraph(int width, int height) {
    const int graph = CreateGraph(width, height, 1, 0);
    // A failed creation returns -1 and is not noted, so TearDown has no invalid handle to remove.
    if (graph != -1) graphs_.push_back(graph);
    return graph;
  }
  int Derive(int x, int y, int width, int height, int source) {
    const int graph = DeriveGraphBody(x, y, width, height, source);
    if (graph != -1) graphs_.push_back(graph);
    return graph;
  }
  void Remove(int graph) {
    RemoveGraph(graph, 0);
    // Taken off the list so that TearDown does not remove the same graph a second time.
    std::erase(graphs_, graph);
  }

  // A picture of random 0x00RRGGBB pixels, every seventh one the transparent colour (black).
  struct Picture {
    int width, height;
    std::vector<std::uint32_t> pixels;
    // image.pixels points into the pixels vector above. Moving a Picture keeps that buffer and the
    // pointer stays good; a copy's image would still point at the buffer of the Picture it was
    // copied from.
    GraphImage image{};
    std::uint32_t operator()(int x, int y) const { return pixels[y * width + x]; }
  };
  Picture RandomPicture(int width, int height) {
    Picture p{width, height, {}, {}};
    for (int i = 0; i < width * height; ++i) {
      const std::uint32_t c = static_cast<std::uint32_t>(rng_()) & 0xFFFFFF;
      // Indices 3, 10, 17 and so on become black. A random value that happens to be 0 is changed
      // to 0x010101, so at 32 bits black stands nowhere else.
      p.pixels.push_back(i % 7 == 3 ? 0 : c == 0 ? 0x010101 : c);
    }
    ColorFormatFromMasks(&p.image.format, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    p.image.width = width;
    p.image.height = height;
    // The pitch counts bytes, four to a pixel, with no padding between rows.
    p.image.pitch = width * 4;
    p.image.pixels = p.pixels.data();
    // Returned by move or built in place, so image.pixels still points at the vector the caller
    // receives.
    return p;
  }

  // The graph's pixels as its pieces' textures hold them, each with the format of its texture.
  struct GraphTexels {
    int width = 0;
    std::vector<std::uint32_t> values;
    std::vector<const ColorFormat*> formats;
    std::uint32_t operator()(int x, int y) const { return values[y * width + x]; }
    const ColorFormat* format(int x, int y) const { return formats[y * width + x]; }
  };
  // Locks the texture of each piece in turn and copies the piece's part of it to the piece's place
  // in the graph. A handle that does not resolve or a lock that fails gives an empty result, which
  // callers can tell by values being empty.
  static GraphTexels ReadGraph(int graph) {
    const GraphData* record = GetGraphData(graph);
    GraphTexels texels;
    if (!record) return texels;
    texels.width = record->width;
    texels.values.assign(record->width * record->height, 0);
    // A pixel that no piece covers keeps a null format, and Holds counts it as wrong. A gap
    // between pieces therefore shows up as mismatches and not as black.
    texels.formats.assign(record->width * record->height, nullptr);
    for (std::uint32_t i = 0; i < record->surfaceCount; ++i) {
      const Surface3DData* piece = GetSurface3DData(static_cast<int>(record->surfaceHandles[i]));
      const SurfaceData* texture = piece ? GetSurfaceData(piece->textureHandle) : nullptr;
      if (!texture || !texture->surface) return GraphTexels{};
      const ColorFormat* format = &g_d3d.formats[texture->textureFormatSlot].format;
      DDSURFACEDESC2 desc{};
      desc.dwSize = sizeof desc;
      if (FAILED(texture->surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        return GraphTexels{};
      for (int y = 0; y < piece->height; ++y)
        for (int x = 0; x < piece->width; ++x) {
          // Rows are lPitch bytes apart, which may be more than the texture's width in bytes. The
          // piece starts at (texX, texY) in the texture, which is not the corner when the piece
          // belongs to a derived graph.
          const auto* row =
              static_cast<const std::uint8_t*>(desc.lpSurface) + (piece->texY + y) * desc.lPitch;
          // Cleared first because a 16-bit format copies just two bytes; the upper half has to be
          // zero for the comparison with the masks.
          std::uint32_t value = 0;
          std::memcpy(&value, row + (piece->texX + x) * format->BytesPerPixel,
                      format->BytesPerPixel);
          // From the place in the piece to the place in the graph. In a graph 300 wide, pixel (3,
          // 1) of a piece at (256, 64) goes to 65 * 300 + 259 = 19759.
          const int at = (piece->destY + y) * record->width + piece->destX + x;
          texels.values[at] = value;
          texels.formats[at] = format;
        }
      texture->surface->Unlock(nullptr);
    }
    return texels;
  }
  static std::uint32_t ColourBits(const ColorFormat* f) {
    return f->RedBitMask | f->GreenBitMask | f->BlueBitMask;
  }
  // Whether the texel holds the colour (cut to the format's channels) and, where the format has
  // alpha bits, full alpha except for colours that come out as the transparent colour (black).
  static bool Holds(const GraphTexels& texels, int x, int y, std::uint32_t rgb) {
    const ColorFormat* f = texels.format(x, y);
    if (!f) return false;
    const std::uint32_t texel = texels(x, y);
    // The wanted colour goes through the texture's own format, so precision lost at 16 bits is
    // lost on both sides of the comparison.
    const std::uint32_t wanted = PackColor(f, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0);
    // Blackness is judged after packing: a dark colour whose channels all pack to zero counts as
    // transparent too. In a format without alpha bits the mask is 0 and the alpha comparison holds
    // by itself.
    const std::uint32_t alpha = (wanted & ColourBits(f)) == 0 ? 0 : f->AlphaBitMask;
    return (texel & ColourBits(f)) == (wanted & ColourBits(f)) &&
           (texel & f->AlphaBitMask) == alpha;
  }
  // Counts the pixels of the graph's rectangle that do not hold the picture's, the picture read
  // from (pictureX, pictureY) on.
  static int Mismatches(const GraphTexels& texels, const Picture& picture, int left, int top,
                        int right, int bottom, int pictureX, int pictureY) {
    // right and bottom are exclusive. With left = 100 and pictureX = 10, graph column 100 is
    // compared with picture column 10 and column 101 with 11.
    int wrong = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (!Holds(texels, x, y, picture(pictureX + x - left, pictureY + y - top))) ++wrong;
    return wrong;
  }

  const Surface3DData* Piece(int graph, int index) {
    const GraphData* record = GetGraphData(graph);
    // An index past the last piece gives null, as does a graph handle that no longer resolves.
    if (!record || index >= static_cast<int>(record->surfaceCount)) return nullptr;
    return GetSurface3DData(static_cast<int>(record->surfaceHandles[index]));
  }

  int screenWidth_ = 0;
  std::mt19937 rng_;
  std::vector<int> graphs_;
};

// n & (n - 1) clears the lowest set bit, so nothing is left of a power of two: 64 & 63 is 0, while
// 96 & 95 is 64. Zero would pass that test as well, hence n > 0.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The largest side a graph's textures take: the power of two over the screen width, within
// the device's limit.
int TextureCap(int screenWidth) {
  // Doubles until the smaller of the two limits is reached. A screen 640 wide gives 1024 if the
  // device allows that much, and 256 if its limit is 256; a width that is itself a power of two,
  // such as 1024, is kept.
  int cap = 8;
  while (cap < std::min(screenWidth, g_d3d.maxTextureSize)) cap *= 2;
  return cap;
}

TEST_F(GraphPiecesTest, GraphsAroundTheTextureLimitsAreCutIntoPiecesThatTileThem) {
  const int cap = TextureCap(screenWidth_);
  // The sizes below lie one pixel to either side of this length and of the cap, where the number
  // of pieces or the size of a texture may change.
  const int small = std::max(g_d3d.minTextureSize, 32);
  const struct {
    int width, height;
  } sizes[] = {
      {1, 1},         {small - 1, small},  {small + 1, 7},   {cap - 1, cap},      {cap + 1, 40},
      {cap, cap + 1}, {screenWidth_, 480}, {3 * cap + 5, 2}, {7, 3 * cap / 4 + 1}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    const int graph = TextureGraph(size.width, size.height);
    ASSERT_NE(graph, -1);
    const GraphData* record = GetGraphData(graph);
    int widths[kGraphPiecesMax];
    int heights[kGraphPiecesMax];
    // The expected count comes from the splitting function, called with the device's limits. The
    // coverage map below checks where the pieces lie without relying on it.
    const int columns = DivideTextureLength(size.width, widths, 0, g_d3d.minTextureSize,
                                            g_d3d.maxTextureSize, screenWidth_);
    const int rows = DivideTextureLength(size.height, heights, 0, g_d3d.minTextureSize,
                                         g_d3d.maxTextureSize, screenWidth_);
    EXPECT_EQ(static_cast<int>(record->surfaceCount), columns * rows);
    // One counter for each pixel of the graph, raised by every piece that covers it. A gap leaves
    // 0 and an overlap makes 2.
    std::vector<int> covered(size.width * size.height, 0);
    for (std::uint32_t i = 0; i < record->surfaceCount; ++i) {
      const Surface3DData* piece = Piece(graph, static_cast<int>(i));
      ASSERT_NE(piece, nullptr);
      const SurfaceData* texture = GetSurfaceData(piece->textureHandle);
      ASSERT_NE(texture, nullptr);
      ASSERT_NE(texture->surface, nullptr);
      // Each piece of a graph that was created, not derived, is the sole user of its texture.
      EXPECT_EQ(texture->references, 1);
      EXPECT_TRUE(PowerOfTwo(texture->width) && PowerOfTwo(texture->height));
      EXPECT_LE(texture->width, cap);
      EXPECT_LE(texture->height, cap);
      EXPECT_LE(piece->width, texture->width);
      EXPECT_LE(piece->height, texture->height);
      EXPECT_EQ(piece->owner, graph);
      EXPECT_EQ(piece->srcX, piece->destX);
      EXPECT_EQ(piece->srcY, piece->destY);
      // Vertex 3 is the bottom-right corner, and its coordinates stop where the piece ends inside
      // the texture: 44 pixels in a texture 64 wide give 0.6875. Dividing by a power of two is
      // exact here, so the floats can be compared with EXPECT_EQ.
      EXPECT_EQ(piece->vertices[3].u, static_cast<float>(piece->width) / texture->width);
      EXPECT_EQ(piece->vertices[3].v, static_cast<float>(piece->height) / texture->height);
      for (int y = piece->destY; y < piece->destY + piece->height; ++y)
        for (int x = piece->destX; x < piece->destX + piece->width; ++x)
          ++covered[y * size.width + x];
    }
    // Exactly one piece on every pixel: the pieces tile the graph.
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), size.width * size.height);
    // The bottom-right corner of the graph lies below its rising diagonal.
    const Surface3DData* last = Piece(graph, static_cast<int>(record->surfaceCount) - 1);
    EXPECT_EQ(last->sideFlags[3], 0);
  }
}

TEST_F(GraphPiecesTest, RenderTargetsTakeTexturesUpToTheDeviceLimit) {
  const int cap = TextureCap(screenWidth_);
  // A graph of cap + 1 needs a texture of 2 * cap to stay in one piece, so the device has to allow
  // that size for the test to mean anything.
  if (g_d3d.maxTextureSize < 2 * cap) GTEST_SKIP() << "the device's limit is the screen's cap";
  // The setting is on just for the creation and goes back before the first ASSERT, which would
  // otherwise leave the function with it still set.
  g_graphSystem.settings.drawable = 1;
  const int graph = TextureGraph(cap + 1, 16);
  g_graphSystem.settings.drawable = 0;
  ASSERT_NE(graph, -1);
  ASSERT_EQ(GetGraphData(graph)->surfaceCount, 1u);
  // The width rounds up to the next power of two: with a cap of 1024, 1025 pixels take a texture
  // of 2048.
  EXPECT_EQ(GetSurfaceData(Piece(graph, 0)->textureHandle)->width, 2 * cap);
}

TEST_F(GraphPiecesTest, SquareOnlyDevicesGetSquareTextures) {
  const std::uint32_t caps = g_d3d.textureCaps;
  // The flag is set in the global device description, so the old value is put back before any
  // check can end the test.
  g_d3d.textureCaps |= kTextureCapsSquareOnly;
  const int graph = TextureGraph(256, 64);
  g_d3d.textureCaps = caps;
  ASSERT_NE(graph, -1);
  ASSERT_EQ(GetGraphData(graph)->surfaceCount, 4u);
  for (int i = 0; i < 4; ++i) {
    const Surface3DData* piece = Piece(graph, i);
    const SurfaceData* texture = GetSurfaceData(piece->textureHandle);
    // 256 by 64 is cut into squares of the shorter side, which start at 0, 64, 128 and 192.
    EXPECT_EQ(piece->destX, 64 * i);
    EXPECT_EQ(texture->width, 64);
    EXPECT_EQ(texture->height, 64);
  }
}

TEST_F(GraphPiecesTest, GraphsNeedingMoreThanSixteenPiecesAreRefused) {
  // The counts are taken beforehand to show that a refused graph leaves neither pieces nor
  // textures in the tables.
  const int pieces = g_surface3D.header.count;
  const int textures = g_surfaceData.header.count;
  // Seventeen times the largest side needs at least seventeen pieces in a single row, one over the
  // limit. Nothing is created, so there is no handle to note in graphs_.
  EXPECT_EQ(CreateGraph(17 * TextureCap(screenWidth_), 1, 1, 0), -1);
  EXPECT_EQ(g_surface3D.header.count, pieces);
  EXPECT_EQ(g_surfaceData.header.count, textures);
  // The reason, too many textures, is logged before the general message that the graph could not
  // be created.
  EXPECT_TRUE(LinesInOrder(ReadLogLines(), {"グラフィックを分割するテクスチャの数が多すぎます",
                                            "グラフィックの作成に失敗しました"}));
}

TEST_F(GraphPiecesTest, PicturesLandInEveryPieceWithTheTransparentColourClearOfAlpha) {
  const int cap = TextureCap(screenWidth_);
  const Picture picture = RandomPicture(cap + 44, 70);  // two pieces across, two down
  const int graph = TextureGraph(picture.width, picture.height);
  ASSERT_NE(graph, -1);
  ASSERT_GE(GetGraphData(graph)->surfaceCount, 4u);
  ASSERT_EQ(WriteImageToGraph(&picture.image, nullptr, 0, 0, graph, 0), 0);
  const GraphTexels texels = ReadGraph(graph);
  ASSERT_FALSE(texels.values.empty());
  EXPECT_EQ(Mismatches(texels, picture, 0, 0, picture.width, picture.height, 0, 0), 0);
}

TEST_F(GraphPiecesTest, ARectangleGoesToItsPlaceAcrossPiecesAndTheRestKeepsItsFill) {
  const int cap = TextureCap(screenWidth_);
  const int graph = TextureGraph(cap + 30, 80);
  ASSERT_NE(graph, -1);
  // One plain colour under the transfer, so that a pixel written outside the target rectangle
  // stands out.
  ASSERT_EQ(FillGraphColor(graph, 0x20, 0x40, 0x80, 255), 0);
  const Picture picture = RandomPicture(60, 50);
  // Picture pixels (10, 5)..(50, 45) to (cap - 15, 40): across both columns and both rows.
  const PixelRect rect{10, 5, 50, 45};
  const int x = cap - 15;
  const int y = 40;
  ASSERT_EQ(WriteImageRectToGraph(&picture.image, nullptr, &rect, x, y, graph, 0), 0);
  const GraphTexels texels = ReadGraph(graph);
  ASSERT_FALSE(texels.values.empty());
  EXPECT_EQ(Mismatches(texels, picture, x, y, x + 40, y + 40, 10, 5), 0);
  int fillWrong = 0;
  for (int py = 0; py < 80; ++py)
    for (int px = 0; px < cap + 30; ++px) {
      // The target rectangle was compared with the picture above; what remains must still be
      // 0x204080.
      if (px >= x && px < x + 40 && py >= y && py < y + 40) continue;
      if (!Holds(texels, px, py, 0x204080)) ++fillWrong;
    }
  EXPECT_EQ(fillWrong, 0);
}

TEST_F(GraphPiecesTest, ATransferWhileTheTextureIsHeldLockedWritesThroughThatLock) {
  const Picture picture = RandomPicture(40, 40);
  const int graph = TextureGraph(40, 40);
  ASSERT_NE(graph, -1);
  const int texture = Piece(graph, 0)->textureHandle;
  // The lock covers 24 by 32 pixels in the middle, while the transfer writes all 40 by 40. Its
  // first pixel lies 8 columns left of and 4 rows above the one the lock returns, so the transfer
  // has to allow for the locked rectangle's offset.
  const RECT held{8, 4, 32, 36};
  std::int32_t pitch = 0;
  void* pixels = nullptr;
  ASSERT_EQ(LockSurfaceData(texture, &pitch, &pixels, 0, &held), 0);
  const PixelRect rect{0, 0, 40, 40};
  const int result = TransferImageToPiece(&picture.image, nullptr, &rect, 0, 0,
                                          static_cast<int>(GetGraphData(graph)->surfaceHandles[0]));
  // Unlocked before the transfer's result is checked, so that a failed transfer does not end the
  // test with the texture locked.
  ASSERT_EQ(UnlockSurfaceData(texture), 0);
  ASSERT_EQ(result, 0);
  // The transfer must leave no lock of its own behind, and ReadGraph locks the surface again just
  // after.
  EXPECT_EQ(GetSurfaceData(texture)->lockCount, 0);
  EXPECT_EQ(Mismatches(ReadGraph(graph), picture, 0, 0, 40, 40, 0, 0), 0);
}

TEST_F(GraphPiecesTest, DerivedGraphsShareTheTexturesTheyShowAndKeepThemAlive) {
  const int cap = TextureCap(screenWidth_);
  const Picture picture = RandomPicture(cap + 44, 70);
  const int source = TextureGraph(picture.width, picture.height);
  ASSERT_NE(source, -1);
  ASSERT_EQ(WriteImageToGraph(&picture.image, nullptr, 0, 0, source, 0), 0);
  // Pieces meet at (cap, 64): the rectangle lies across four of them.
  const int derived = Derive(cap - 6, 60, 20, 8, source);
  ASSERT_NE(derived, -1);
  const GraphData* record = GetGraphData(derived);
  ASSERT_EQ(record->surfaceCount, 4u);
  // The texture handles are kept apart from the pieces, as they are checked again after the graphs
  // holding those pieces are gone.
  std::vector<int> shared;
  for (int i = 0; i < 4; ++i) {
    const Surface3DData* piece = Piece(derived, i);
    const SurfaceData* texture = GetSurfaceData(piece->textureHandle);
    ASSERT_NE(texture, nullptr);
    // One reference from the source's piece and one from the derived graph's.
    EXPECT_EQ(texture->references, 2);
    shared.push_back(piece->textureHandle);
  }
  EXPECT_EQ(Mismatches(ReadGraph(derived), picture, 0, 0, 20, 8, cap - 6, 60), 0);
  // A graph derived from the derived one counts its place from both.
  const int inner = Derive(4, 2, 4, 4, derived);
  ASSERT_NE(inner, -1);
  EXPECT_EQ(Mismatches(ReadGraph(inner), picture, 0, 0, 4, 4, cap - 2, 62), 0);
  // Removed first, because its pieces hold references too and the count of 1 expected below would
  // not be reached.
  Remove(inner);

  // The source gives up its references, but the derived graph's keep the textures and their
  // contents.
  Remove(source);
  for (int handle : shared) {
    ASSERT_NE(GetSurfaceData(handle), nullptr);
    EXPECT_EQ(GetSurfaceData(handle)->references, 1);
  }
  EXPECT_EQ(Mismatches(ReadGraph(derived), picture, 0, 0, 20, 8, cap - 6, 60), 0);
  Remove(derived);
  // With the last reference gone the textures are freed and their old handles no longer resolve.
  for (int handle : shared) EXPECT_EQ(GetSurfaceData(handle), nullptr);
}

TEST_F(GraphPiecesTest, DeletingADerivedGraphFirstLeavesItsSourceWhole) {
  const Picture picture = RandomPicture(50, 30);
  const int source = TextureGraph(50, 30);
  ASSERT_NE(source, -1);
  ASSERT_EQ(WriteImageToGraph(&picture.image, nullptr, 0, 0, source, 0), 0);
  const int derived = Derive(12, 9, 30, 20, source);
  ASSERT_NE(derived, -1);
  const Surface3DData* piece = Piece(derived, 0);
  ASSERT_EQ(GetGraphData(derived)->surfaceCount, 1u);
  // The source is a single piece starting at the texture's corner, so the derived graph's offset
  // in the source is also its offset in the texture.
  EXPECT_EQ(piece->texX, 12);
  EXPECT_EQ(piece->texY, 9);
  EXPECT_EQ(piece->textureHandle, Piece(source, 0)->textureHandle);
  Remove(derived);
  EXPECT_EQ(GetSurfaceData(Piece(source, 0)->textureHandle)->references, 1);
  EXPECT_EQ(Mismatches(ReadGraph(source), picture, 0, 0, 50, 30, 0, 0), 0);
}

// A movie frame's surface: each piece takes its own place in it, so a derived graph's pieces
// write their part of the frame into the textures they share with the source.
TEST_F(GraphPiecesTest, FramesOfASurfaceGoToEachPieceFromItsOwnPlace) {
  const int cap = TextureCap(screenWidth_);
  const int width = cap + 44;
  const int height = 70;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  // No pixel format is given, so DirectDraw creates the surface in the format of the primary one.
  // That is why the pixels are written with g_screenColorFormat.
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.dwWidth = width;
  desc.dwHeight = height;
  IDirectDrawSurface7* frame = nullptr;
  ASSERT_EQ(g_display.directDraw->CreateSurface(&desc, &frame, nullptr), DD_OK);
  const Picture picture = RandomPicture(width, height);
  ASSERT_TRUE(FillSurfacePixels(frame, 0, 0, width, height, [&](int x, int y) {
    const std::uint32_t c = picture(x, y);
    return MakeColorInFormat(&g_screenColorFormat, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
  }));
  const SurfacePixels shown = ReadSurface(frame);  // the frame's colours as the screen holds them
  // The texels are compared with what the frame really holds, not with the picture: on a 16-bit
  // screen the low bits of each channel were already lost on writing. SplitColor turns the screen
  // value back into 0x00RRGGBB for Holds.
  const auto shownColour = [&](int x, int y) {
    int r = 0, g = 0, b = 0;
    SplitColor(shown(x, y), &r, &g, &b);
    return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
  };

  const int source = TextureGraph(width, height);
  ASSERT_NE(source, -1);
  ASSERT_EQ(FillGraphColor(source, 0x20, 0x40, 0x80, 255), 0);
  const int derived = Derive(cap - 6, 60, 20, 8, source);
  ASSERT_NE(derived, -1);
  // Just the derived graph's pieces are handed over, though the frame is as large as the source.
  ASSERT_EQ(TransferSurfaceToPieces(frame, GetGraphData(derived)), 0);
  frame->Release();
  // Reading the source shows two things at once: the frame's part arrived through the shared
  // textures, and the rest kept its fill.
  const GraphTexels texels = ReadGraph(source);
  ASSERT_FALSE(texels.values.empty());
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The derived rectangle in the source's coordinates: cap - 6 + 20 = cap + 14 and 60 + 8 =
      // 68, both exclusive.
      const bool inside = x >= cap - 6 && x < cap + 14 && y >= 60 && y < 68;
      if (!Holds(texels, x, y, inside ? shownColour(x, y) : 0x204080)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(TransferSurfaceToPieces(nullptr, GetGraphData(derived)), -1);
}

TEST_F(GraphPiecesTest, HandlesOfOtherKindsAndDeletedPiecesAreRefused) {
  const int graph = TextureGraph(20, 20);
  ASSERT_NE(graph, -1);
  const int piece = static_cast<int>(GetGraphData(graph)->surfaceHandles[0]);
  const int texture = GetSurface3DData(piece)->textureHandle;
  EXPECT_EQ(HandleType(piece), HANDLE_TEXTURE);
  // Two plain invalid values, two live handles of other kinds, and the valid piece handle with a
  // single bit set or flipped.
  for (int refused : {-1, 0, graph, texture, piece | 0x8000, piece ^ (1 << 16)})
    EXPECT_EQ(GetSurface3DData(refused), nullptr) << std::hex << refused;
  const Picture picture = RandomPicture(20, 20);
  const PixelRect rect{0, 0, 20, 20};
  EXPECT_EQ(TransferImageToPiece(&picture.image, nullptr, &rect, 0, 0, graph), -1);
  EXPECT_EQ(DeleteSurface3DData(graph), -1);
  // This was the sole piece on the texture, so deleting it frees the texture as well.
  EXPECT_EQ(DeleteSurface3DData(piece), 0);
  EXPECT_EQ(GetSurfaceData(texture), nullptr);
  // The deleted handle is refused by a second deletion and by a transfer alike.
  EXPECT_EQ(DeleteSurface3DData(piece), -1);
  EXPECT_EQ(TransferImageToPiece(&picture.image, nullptr, &rect, 0, 0, piece), -1);
}

// Pieces on a shared texture cost no texture each, so the table can be filled.
TEST_F(GraphPiecesTest, TheTableHoldsAtMost65536PiecesAndCheckNumbersWrapAfter2047) {
  const int graph = TextureGraph(16, 16);
  ASSERT_NE(graph, -1);
  const Surface3DData* source = Piece(graph, 0);
  ASSERT_NE(source, nullptr);
  // Adds a piece that takes the texture of source and one more reference to it. These pieces are
  // not in graphs_, so the test deletes them itself.
  auto addShared = [&] {
    return AddSurface3DData(0, 0, 0, 0, 16, 16, 0, 0, graph, source, 0, 0, nullptr);
  };

  // One slot used over and over: a kept handle is refused until its check number comes round.
  const int kept = addShared();
  ASSERT_NE(kept, -1);
  // Freed at once so that the next piece gets the same slot with the next check number.
  ASSERT_EQ(DeleteSurface3DData(kept), 0);
  // Starting from the kept handle's number lets a wrap at the very first step be noticed too.
  int previous = HandleCheckNumber(kept);
  bool wrapped = false;
  // Starts at 1 because the kept piece has used one check number already. The 2047 rounds go
  // through all the others, and in none of them may the old handle resolve.
  for (int i = 1; i < kHandleCheckCount; ++i) {
    const int handle = addShared();
    ASSERT_EQ(HandleSlot(handle), HandleSlot(kept));
    const int check = HandleCheckNumber(handle);
    // The number has to go from its highest value straight to 0; one such step sets the flag for
    // good.
    wrapped |= check == 0 && previous == kHandleCheckCount - 1;
    previous = check;
    ASSERT_EQ(GetSurface3DData(kept), nullptr) << i;
    ASSERT_EQ(DeleteSurface3DData(handle), 0);
  }
  EXPECT_TRUE(wrapped);
  const int again = addShared();
  EXPECT_EQ(again, kept);  // 2048 pieces later the same handle names the new piece
  ASSERT_EQ(DeleteSurface3DData(again), 0);

  std::vector<int> handles;
  // The count already includes the graph's own piece, so fewer than 65536 are added here.
  while (g_surface3D.header.count < HandleSlotCount(HANDLE_TEXTURE)) {
    const int handle = addShared();
    ASSERT_NE(handle, -1) << g_surface3D.header.count;
    handles.push_back(handle);
  }
  // The table is full, so one more piece is refused and the refusal is logged.
  EXPECT_EQ(addShared(), -1);
  EXPECT_TRUE(LinesInOrder(ReadLogLines(), {"３Ｄグラフィックの数が許容量を越えました。"}));
  for (int handle : handles) ASSERT_EQ(DeleteSurface3DData(handle), 0);
  // Every added piece has given its reference back, and the source's own is left.
  EXPECT_EQ(GetSurfaceData(source->textureHandle)->references, 1);
}

}  // namespace
