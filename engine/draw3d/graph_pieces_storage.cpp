// The texture-piece storage of graphs: the graph's pixels in Direct3D texture pieces, drawn by
// the device, bound to the graph storage operations.
#include <cstdint>

#include "draw2d/draw_state.h"
#include "draw2d/graph_storage.h"
#include "draw3d/device_state.h"
#include "draw3d/draw_calls.h"
#include "draw3d/graph_pieces.h"
#include "draw3d/screen_readback.h"
#include "image/color_format.h"

namespace {

// The source rectangle takes the graph's own size, so one picture can feed many graphs: a 32x32
// graph with source (64, 0) reads (64, 0)-(96, 32) into its top-left corner. The transfer cuts
// that to the picture, so with a picture 80 wide columns 16 to 31 of the graph keep their old
// pixels.
int WritePictureToPieces(const GraphImage* image, const GraphImage* alphaImage, int sourceX,
                         int sourceY, GraphData* graph) {
  const PixelRect whole{sourceX, sourceY, sourceX + graph->width, sourceY + graph->height};
  return TransferImageToPieces(image, alphaImage, &whole, 0, 0, graph);
}

// wholeScreen arrives in the reader as its flag, where 0 is the value that turns a front-screen
// read in window mode into a desktop read.
int ReadScreenToPieces(int x1, int y1, int x2, int y2, const GraphData* graph, int wholeScreen) {
  return ReadScreenToGraph3D(x1, y1, x2, y2, static_cast<int>(graph->handle), wholeScreen);
}

// BlendSub: the device cannot subtract, so the destination is inverted by a white box, the
// graph added to it, and the result inverted back.
int DrawPiecesSubtracting(int x, int y, const GraphData* graph, int transparent) {
  // The device draws nothing into this target; the inverting boxes would go through the 2D
  // side and leave a black rectangle.
  if (g_draw3D.targetUnusable) return 0;
  const int parameter = g_drawState.blendParam;
  const std::uint32_t brightness = g_drawState.brightness;
  // At full strength a destination of 200 and a graph value of 50 go 200, 55, 105, 150. With 230
  // the sum saturates at 255 and inverts to 0, so the result never wraps below black.
  const unsigned int white = MakeColorInFormat(&g_screenColorFormat, 255, 255, 255);
  const auto invert = [&] {
    // Full strength and white whatever the graph's own parameter and brightness are, since a
    // weaker box would not invert completely.
    SetDrawPass3D(BlendSub, 255, 0xFFFFFF);
    PutFillBox3D(x, y, x + graph->width, y + graph->height, white);
  };
  invert();
  SetDrawPass3D(BlendSubHelper, parameter, brightness);
  const int result = PutGraph3D(static_cast<float>(x), static_cast<float>(y),
                                static_cast<int>(graph->handle), transparent, 1);
  // Runs even when the graph's draw failed, or the rectangle would stay inverted. Pixels the graph
  // left out are just inverted twice: 200, 55, 200.
  invert();
  // The inverting pass replaced the caller's settings, so the current parameter and brightness are
  // put back for later draws.
  SetDrawPass3D(BlendSub, parameter, brightness);
  return result;
}

int DrawPieces(int x, int y, const GraphData* graph, int transparent) {
  if (g_drawState.blendMode == BlendSub) return DrawPiecesSubtracting(x, y, graph, transparent);
  return PutGraph3D(static_cast<float>(x), static_cast<float>(y), static_cast<int>(graph->handle),
                    transparent, 1);
}

int DrawPiecesScaled(float x1, float y1, float x2, float y2, const GraphData* graph,
                     int transparent, int integer) {
  return PutExtendGraph3D(x1, y1, x2, y2, static_cast<int>(graph->handle), transparent, integer);
}

int DrawPiecesCorners(const float (&c)[8], const GraphData* graph, int transparent, int integer) {
  const int handle = static_cast<int>(graph->handle);
  // c holds four x, y pairs. The integer form drops fractions toward zero, so 10.9 becomes 10 and
  // -0.5 becomes 0.
  if (!integer)
    return PutModiGraph3D(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], handle, transparent);
  return PutModiGraphInt3D(static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]),
                           static_cast<int>(c[3]), static_cast<int>(c[4]), static_cast<int>(c[5]),
                           static_cast<int>(c[6]), static_cast<int>(c[7]), handle, transparent);
}

int CopyMovieFrameToPieces(const MovieFrame* movie, GraphData* graph) {
  IDirectDrawSurface7* frame = nullptr;
  if (FAILED(movie->surface->QueryInterface(IID_IDirectDrawSurface7,
                                            reinterpret_cast<void**>(&frame))))
    return -1;
  // Gives -1 only when the frame cannot be locked; a piece that fails to convert does not change
  // the result.
  const int result = TransferSurfaceToPieces(frame, graph);
  // Balances the reference that QueryInterface added.
  frame->Release();
  return result;
}

SurfaceData* PieceTextureAt(const GraphData* graph, int x, int y) {
  if (x < 0 || y < 0 || x >= graph->width || y >= graph->height) return nullptr;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const Surface3DData* piece = GetSurface3DData(static_cast<int>(graph->surfaceHandles[i]));
    // Right and bottom edges are exclusive, so neighbouring pieces never both claim a pixel: with
    // 256-wide pieces at 0 and 256, x = 256 belongs to the second.
    if (piece && x >= piece->destX && y >= piece->destY && x < piece->destX + piece->width &&
        y < piece->destY + piece->height)
      return PieceTexture(piece);
  }
  return nullptr;
}

// Only textures made as render targets take the device's drawing.
int DeviceTargetPieces(const GraphData* graph, IDirectDrawSurface7** surface) {
  const SurfaceData* texture = PieceTexture(FirstPiece(graph));
  // On refusal *surface is left as it was; on success the pointer is lent without an added
  // reference.
  if (!texture || !texture->drawable) return -1;
  *surface = texture->surface;
  return 0;
}

}  // namespace

// Entries bind to the GraphStorage fields by position, so their order must follow that
// declaration.
const GraphStorage kTexturePieceStorage = {
    1,
    CreateGraphPieces,
    DeriveGraphPieces,
    ReleaseGraphPieces,
    FillGraphColor3D,
    WritePictureToPieces,
    TransferImageToPieces,
    ReadScreenToPieces,
    ClearPiecesTarget3D,
    DrawPieces,
    DrawPiecesScaled,
    DrawPiecesCorners,
    CopyMovieFrameToPieces,
    RestoreGraphPieces,
    PieceTextureAt,
    DeviceTargetPieces,
    ReadGraphPieces,
};
