// The 2D-surface storage of graphs: the graph's pixels in one 2D surface, bound to the graph
// storage operations.
#include "draw2d/draw2d.h"
#include "draw2d/graph_storage.h"
#include "draw2d/lock_hold.h"
#include "draw2d/surface2d.h"

namespace {

SurfaceData* Surface2DAt(const GraphData* graph, int x, int y) {
  if (x < 0 || y < 0 || x >= graph->width || y >= graph->height) return nullptr;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const Surface2D* piece = GetSurface2D(static_cast<int>(graph->surfaceHandles[i]));
    if (piece && x >= piece->xInGraph && y >= piece->yInGraph &&
        x < piece->xInGraph + piece->width && y < piece->yInGraph + piece->height)
      return GetSurface2DData(piece);
  }
  return nullptr;
}

int ClearSurface2D(const GraphData* graph) {
  ReleaseHeldLocks();
  SurfaceData* data = Surface2DAt(graph, 0, 0);
  if (!data || !data->surface) return -1;
  if (data->zBuffer) {
    DDBLTFX depth{};
    depth.dwSize = sizeof depth;
    depth.dwFillDepth = 0xFFFF;
    RECT whole{0, 0, data->width, data->height};
    data->zBuffer->Blt(&whole, nullptr, nullptr, DDBLT_DEPTHFILL | DDBLT_WAIT, &depth);
  }
  // The whole surface: a derived graph shares it with its source.
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0;
  data->surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  return 0;
}

// The device renders into video memory only; a system-memory surface stays a target of the 2D
// side.
int DeviceTargetSurface2D(const GraphData* graph, IDirectDrawSurface7** surface) {
  const SurfaceData* data = Surface2DAt(graph, 0, 0);
  if (!data) return -1;
  if (data->systemMemory) return -2;
  *surface = data->surface;
  return 0;
}

int DrawScaled2D(float x1, float y1, float x2, float y2, const GraphData* graph, int transparent,
                 int) {
  return G_DDraw_DrawExtendGraphF(x1, y1, x2, y2, graph, transparent);
}

int DrawCorners2D(const float (&c)[8], const GraphData* graph, int transparent, int) {
  return G_DDraw_DrawModiGraphF(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], graph, transparent);
}

}  // namespace

const GraphStorage kSurface2DStorage = {
    0,
    MakeGraphSurface2D,
    MakeDerivedSurface2D,
    DeleteGraphSurfaces2D,
    FillGraphColor2D,
    WriteImageToGraph2D,
    WriteImageRectToGraph2D,
    CopyScreenToGraph2D,
    ClearSurface2D,
    DrawGraph2D,
    DrawScaled2D,
    DrawCorners2D,
    CopyMovieFrameToSurface2D,
    RestoreGraphSurfaces2D,
    Surface2DAt,
    DeviceTargetSurface2D,
    ReadGraphRect2D,
};
