// The drawing calls' dispatch: graphs, scaled graphs and four-corner graphs to their storage,
// boxes to the 3D side or the 2D side, the screen read to the graph's storage.
#include "graphics/draw_dispatch.h"

#include "core/system_hooks.h"
#include "draw2d/display.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/graph_storage.h"
#include "draw3d/draw_calls.h"
#include "graphics/movie.h"

namespace {

// While a blend graph is set, a graph larger than it, or any graph once the blend graph is gone,
// is refused.
bool BlendGraphRefuses(const GraphData* record) {
  if (g_drawState.blendGraph == -1) return false;
  const GraphData* blend = GetGraphData(g_drawState.blendGraph);
  return !blend || blend->width < record->width || blend->height < record->height;
}

}  // namespace

int PutGraphBody(int x, int y, int graph, int transparent) {
  if (g_drawState.drawAreaEmpty) return 0;
  const GraphData* record = GetGraphData(graph);
  if (!record || BlendGraphRefuses(record)) return -1;
  g_systemHooks.waitWhileInactive();
  if (record->movie != -1 && DrawMovieFrameFirst(graph, 1.0, x, y)) return -1;
  return record->storage->draw(x, y, record, transparent);
}

int DrawExtendGraphBody(int x1, int y1, int x2, int y2, int graph, int transparent) {
  if (g_drawState.drawAreaEmpty) return 0;
  const GraphData* record = GetGraphData(graph);
  if (!record || BlendGraphRefuses(record)) return -1;
  g_systemHooks.waitWhileInactive();
  if (record->movie != -1) {
    const double scale = record->width ? static_cast<double>(x2 - x1) / record->width : 0.0;
    if (DrawMovieFrameFirst(graph, scale, x1, y1)) return -1;
  }
  return record->storage->drawScaled(x1, y1, x2, y2, record, transparent);
}

int DrawModiGraphBody(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                      int transparent) {
  if (g_drawState.drawAreaEmpty) return 0;
  const GraphData* record = GetGraphData(graph);
  if (!record || BlendGraphRefuses(record)) return -1;
  g_systemHooks.waitWhileInactive();
  if (record->movie != -1) UpdateMovieFrame(graph);
  return record->storage->drawCorners(x1, y1, x2, y2, x3, y3, x4, y4, record, transparent);
}

int PutBoxBody(int x1, int y1, int x2, int y2, unsigned int color, int filled) {
  if (g_drawState.drawAreaEmpty) return 0;
  g_systemHooks.waitWhileInactive();
  const bool to3D =
      g_drawState.use3DBoxes && g_graphSystem.drawing3D && !g_display.systemMemoryScreen;
  if (filled)
    return to3D ? PutFillBox3D(x1, y1, x2, y2, color) : G_DDraw_DrawFillBox(x1, y1, x2, y2, color);
  return to3D ? PutLineBox3D(x1, y1, x2, y2, color) : PutLineBoxSoftware(x1, y1, x2, y2, color);
}

int CopyScreenToGraph(int x1, int y1, int x2, int y2, int graph, int flag) {
  const GraphData* record = GetGraphData(graph);
  if (!record) return -1;
  return record->storage->readScreen(x1, y1, x2, y2, record, flag);
}
