// Reading a graph's pixels back out of its 2D surface, and its alpha plane where it has one.
#include <algorithm>

#include "draw2d/draw2d.h"
#include "draw2d/graph_storage.h"
#include "draw2d/surface2d.h"
#include "image/graph_image.h"
#include "image/image_formats.h"

int ReadGraphRect2D(const GraphData* graph, const PixelRect& rect, GraphImage* out) {
  const Surface2D* piece = GetSurface2D(static_cast<int>(graph->surfaceHandles[0]));
  const SurfaceData* data = GetSurface2DData(piece);
  if (!data || !data->surface || !data->pixelFormat) return -1;
  FlushDrawing3DBefore2D();
  std::int32_t pitch = 0;
  void* pixels = nullptr;
  const int handle = static_cast<int>(piece->surfaceData);
  if (LockSurfaceData(handle, &pitch, &pixels, 0, nullptr) == -1) return -1;
  ColorFormat grey{};
  ColorFormatGrey8(&grey);
  const int x = piece->sourceX + rect.left;
  const int y = piece->sourceY + rect.top;
  PixelTransferRequest request =
      TransferIntoImage(out, 0, 0, pixels, pitch, data->pixelFormat,
                        PixelRect{x, y, x + rect.right - rect.left, y + rect.bottom - rect.top});
  // The alpha plane's bytes become the alpha of the pixels read.
  if (data->alphaBlock) {
    request.alphaPixels = data->alphaBlock;
    request.alphaPitch = data->alphaPitch;
    request.alphaFormat = &grey;
  }
  const int result = PixelTransfer(&request);
  UnlockSurfaceData(handle);
  return result;
}
