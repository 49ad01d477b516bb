// Copying a movie's newest frame into the 2D surface of its graph.
#include <algorithm>

#include "core/log.h"
#include "draw2d/display.h"
#include "draw2d/graph_storage.h"
#include "draw2d/lock_hold.h"
#include "draw2d/surface2d.h"

namespace {

// Frames of another depth reach an 8-bit surface through GDI, which maps them onto the palette.
int CopyThroughGdi(const MovieFrame* movie, IDirectDrawSurface7* target, const RECT& area,
                   const GraphData* graph) {
  ReleaseHeldLocks();
  HDC frameDc = nullptr;
  if (FAILED(movie->surface->GetDC(&frameDc)))
    return WriteLog("ムービーグラフィックサーフェスのロックに失敗しました\n");
  HDC targetDc = nullptr;
  if (FAILED(target->GetDC(&targetDc))) {
    movie->surface->ReleaseDC(frameDc);
    return WriteLog("ムービーグラフィック転送先サーフェスのロックに失敗しました\n");
  }
  const BOOL copied =
      BitBlt(targetDc, area.left, area.top, area.right - area.left, area.bottom - area.top, frameDc,
             graph->sourceX, graph->sourceY, SRCCOPY);
  GdiFlush();
  target->ReleaseDC(targetDc);
  movie->surface->ReleaseDC(frameDc);
  return copied ? 0 : -1;
}

}  // namespace

int CopyMovieFrameToSurface2D(const MovieFrame* movie, GraphData* graph) {
  ReleaseHeldLocks();
  if (!movie || !movie->surface || !graph || graph->surfaceCount == 0) return -1;
  const Surface2D* piece = GetSurface2D(static_cast<int>(graph->surfaceHandles[0]));
  SurfaceData* data = GetSurface2DData(piece);
  if (!data || !data->surface) return -1;
  // The graph's part of the frame: all of it, or a derived graph's rectangle.
  const int width = std::min<int>(piece->width, movie->width - graph->sourceX);
  const int height = std::min<int>(piece->height, movie->height - graph->sourceY);
  if (width <= 0 || height <= 0) return 0;
  RECT area{piece->sourceX, piece->sourceY, piece->sourceX + width, piece->sourceY + height};
  if (ScreenIs8Bit() && movie->format->ColorBitDepth != 8)
    return CopyThroughGdi(movie, data->surface, area, graph);

  DDSURFACEDESC2 frame{};
  frame.dwSize = sizeof frame;
  if (FAILED(movie->surface->Lock(nullptr, &frame, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
    return WriteLog("ムービーグラフィックサーフェスのロックに失敗しました\n");
  DDSURFACEDESC2 target{};
  target.dwSize = sizeof target;
  if (FAILED(data->surface->Lock(&area, &target, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr))) {
    movie->surface->Unlock(nullptr);
    return WriteLog("ムービーグラフィック転送先サーフェスのロックに失敗しました\n");
  }
  // The conversion copies rows as they are when both layouts are the same.
  PixelTransferRequest request{};
  request.destPixels = target.lpSurface;
  request.destPitch = static_cast<int>(target.lPitch);
  request.destFormat = &g_screenColorFormat;
  request.srcPixels = frame.lpSurface;
  request.srcPitch = static_cast<int>(frame.lPitch);
  request.srcFormat = movie->format;
  request.srcRect =
      PixelRect{graph->sourceX, graph->sourceY, graph->sourceX + width, graph->sourceY + height};
  const int result = PixelTransfer(&request);
  data->surface->Unlock(&area);
  movie->surface->Unlock(nullptr);
  return result;
}
