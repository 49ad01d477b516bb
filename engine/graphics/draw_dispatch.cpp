// The drawing calls' dispatch: graphs, scaled graphs and four-corner graphs to their storage,
// boxes and shapes to the 3D side or the 2D side, the screen read to the graph's storage.
#include "graphics/draw_dispatch.h"

#include <climits>
#include <cmath>

#include "core/system_hooks.h"
#include "draw2d/display.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/graph_storage.h"
#include "draw2d/lock_hold.h"
#include "draw3d/draw_calls.h"
#include "graphics/movie.h"

namespace {

// While a blend graph is set, a graph larger than it is refused. (Deleting the blend graph
// switches it off, so a blend graph that names nothing refuses everything only as a safeguard.)
bool BlendGraphRefuses(const GraphData* record) {
  if (g_drawState.blendGraph == -1) return false;
  const GraphData* blend = GetGraphData(g_drawState.blendGraph);
  return !blend || blend->width < record->width || blend->height < record->height;
}

// The first steps of every graph drawing: the record of a graph the blend graph lets through, once
// the application is active; null for an unknown or refused graph.
const GraphData* DrawableGraph(int graph) {
  const GraphData* record = GetGraphData(graph);
  if (!record || BlendGraphRefuses(record)) return nullptr;
  g_systemHooks.waitWhileInactive();
  // A movie's frame is copied in through the platform before it is drawn.
  if (record->movie != -1) ReleaseHeldLocks();
  return record;
}

}  // namespace

int PutGraphBody(int x, int y, int graph, int transparent) {
  if (g_drawState.drawAreaEmpty) return 0;
  const GraphData* record = DrawableGraph(graph);
  if (!record) return -1;
  if (record->movie != -1 && DrawMovieFrameFirst(graph, 1.0, x, y)) return -1;
  return record->storage->draw(x, y, record, transparent);
}

namespace {

// The points the scaled and cornered drawings take: finite and within 2^30 of the origin, so
// that both sides turn them into whole pixels and spans without overflow.
constexpr float kDrawPointMax = 1073741824.0f;
bool PointsUsable(const float* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!(std::fabs(values[i]) <= kDrawPointMax)) return false;  // NaN fails too
  return true;
}

int DrawScaled(float x1, float y1, float x2, float y2, int graph, int transparent, int integer) {
  const float points[4] = {x1, y1, x2, y2};
  if (!PointsUsable(points, 4)) return -1;
  if (g_drawState.drawAreaEmpty) return 0;
  const GraphData* record = DrawableGraph(graph);
  if (!record) return -1;
  if (record->movie != -1) {
    const double scale = record->width ? static_cast<double>(x2 - x1) / record->width : 0.0;
    if (DrawMovieFrameFirst(graph, scale, static_cast<int>(x1), static_cast<int>(y1))) return -1;
  }
  return record->storage->drawScaled(x1, y1, x2, y2, record, transparent, integer);
}

int DrawCorners(const float (&corners)[8], int graph, int transparent, int integer) {
  if (!PointsUsable(corners, 8)) return -1;
  if (g_drawState.drawAreaEmpty) return 0;
  const GraphData* record = DrawableGraph(graph);
  if (!record) return -1;
  if (record->movie != -1) UpdateMovieFrame(graph);
  return record->storage->drawCorners(corners, record, transparent, integer);
}

}  // namespace

int DrawExtendGraphBody(int x1, int y1, int x2, int y2, int graph, int transparent) {
  return DrawScaled(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                    static_cast<float>(y2), graph, transparent, 1);
}

int DrawExtendGraphFBody(float x1, float y1, float x2, float y2, int graph, int transparent) {
  return DrawScaled(x1, y1, x2, y2, graph, transparent, 0);
}

int DrawModiGraphBody(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                      int transparent) {
  const float corners[8] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                            static_cast<float>(y2), static_cast<float>(x3), static_cast<float>(y3),
                            static_cast<float>(x4), static_cast<float>(y4)};
  return DrawCorners(corners, graph, transparent, 1);
}

int DrawModiGraphFBody(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                       float y4, int graph, int transparent) {
  const float corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  return DrawCorners(corners, graph, transparent, 0);
}

int DrawTurnGraphBody(float x, float y, float centerX, float centerY, double scale, double angle,
                      int graph, int transparent) {
  int width = 0;
  int height = 0;
  if (QueryGraphSizeBody(graph, &width, &height) == -1) return -1;
  // The picture's corners about its centre point, scaled, turned clockwise on the screen (whose
  // y axis points down) and moved onto (x, y): top-left, top-right, bottom-left, bottom-right.
  const double c = std::cos(angle) * scale;
  const double s = std::sin(angle) * scale;
  const double left = -centerX;
  const double top = -centerY;
  const double right = width - centerX;
  const double bottom = height - centerY;
  const double pictureCorners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  float corners[8];
  for (int i = 0; i < 4; ++i) {
    const double px = pictureCorners[i][0];
    const double py = pictureCorners[i][1];
    corners[i * 2] = static_cast<float>(x + px * c - py * s);
    corners[i * 2 + 1] = static_cast<float>(y + px * s + py * c);
  }
  return DrawCorners(corners, graph, transparent, 0);
}

int PutBoxBody(int x1, int y1, int x2, int y2, unsigned int color, int filled) {
  if (g_drawState.drawAreaEmpty) return 0;
  g_systemHooks.waitWhileInactive();
  const bool to3D =
      g_drawState.use3DBoxes && g_graphSystem.drawing3D && !g_display.systemMemoryScreen;
  if (to3D) return PutBox3D(x1, y1, x2, y2, color, filled);
  return filled ? G_DDraw_DrawFillBox(x1, y1, x2, y2, color)
                : PutLineBoxSoftware(x1, y1, x2, y2, color);
}

namespace {

// A shape to the 3D side, where boxes go, or to the software blitters.
int PutShape(const Shape& shape, unsigned int color) {
  if (g_drawState.drawAreaEmpty) return 0;
  g_systemHooks.waitWhileInactive();
  const bool to3D =
      g_drawState.use3DBoxes && g_graphSystem.drawing3D && !g_display.systemMemoryScreen;
  return to3D ? PutShape3D(shape, color) : G_DDraw_DrawShape(shape, color);
}

}  // namespace

int PutPixelBody(int x, int y, unsigned int color) {
  if (x == INT_MAX || y == INT_MAX) return 0;  // the pixel's box would pass the end of int
  return PutBoxBody(x, y, x + 1, y + 1, color, 1);
}

int PutCircleBody(int x, int y, int radius, unsigned int color, int fill) {
  if (radius < 0) return -1;
  return PutShape(OvalShape(x, y, radius, radius, !fill), color);
}

int PutOvalBody(int x, int y, int radiusX, int radiusY, unsigned int color, int fill) {
  if (radiusX < 0 || radiusY < 0) return -1;
  return PutShape(OvalShape(x, y, radiusX, radiusY, !fill), color);
}

int PutTriangleBody(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int color,
                    int fill) {
  Shape shape = TriangleShape(x1, y1, x2, y2, x3, y3);
  shape.outline = !fill;
  return PutShape(shape, color);
}

int PutThickLineBody(int x1, int y1, int x2, int y2, unsigned int color, int thickness) {
  if (thickness < 0) return -1;
  return PutShape(ThickLineShape(x1, y1, x2, y2, thickness), color);
}

int PutLineBody(int x1, int y1, int x2, int y2, unsigned int color) {
  if (g_drawState.drawAreaEmpty) return 0;
  g_systemHooks.waitWhileInactive();
  return G_DDraw_DrawLine(x1, y1, x2, y2, color);
}

int CopyScreenToGraph(int x1, int y1, int x2, int y2, int graph, int flag) {
  const GraphData* record = GetGraphData(graph);
  if (!record) return -1;
  return record->storage->readScreen(x1, y1, x2, y2, record, flag);
}
