// Reading a graph's pixels back out of the textures of its pieces.
#include <algorithm>

#include "draw2d/graph_storage.h"
#include "draw3d/direct3d.h"
#include "draw3d/graph_pieces.h"

int ReadGraphPieces(const GraphData* graph, const PixelRect& rect, GraphImage* out) {
  // What the device drew into a texture target is in the texture once its batch is drawn.
  FlushDrawing3D();
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const Surface3DData* piece = GetSurface3DData(static_cast<int>(graph->surfaceHandles[i]));
    SurfaceData* texture = PieceTexture(piece);
    if (!texture || !texture->surface || !texture->pixelFormat) return -1;
    // The part of the rectangle on this piece, in graph coordinates.
    const int left = std::max<int>(rect.left, piece->destX);
    const int top = std::max<int>(rect.top, piece->destY);
    const int right = std::min<int>(rect.right, piece->destX + piece->width);
    const int bottom = std::min<int>(rect.bottom, piece->destY + piece->height);
    if (left >= right || top >= bottom) continue;
    std::int32_t pitch = 0;
    void* pixels = nullptr;
    const int handle = piece->textureHandle;
    if (LockSurfaceData(handle, &pitch, &pixels, 0, nullptr) == -1) return -1;
    const int x = piece->texX + left - piece->destX;
    const int y = piece->texY + top - piece->destY;
    PixelTransferRequest request = TransferIntoImage(
        out, left - rect.left, top - rect.top, pixels, pitch, texture->pixelFormat,
        PixelRect{x, y, x + right - left, y + bottom - top});
    const int result = PixelTransfer(&request);
    UnlockSurfaceData(handle);
    if (result == -1) return -1;
  }
  return 0;
}
