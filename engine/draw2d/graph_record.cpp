/*
 * Holds the graph table and the graph system's record, and finds graphs by handle. A size query
 * tries the two screen targets first, since they name no graph record, and only then looks in the
 * table.
 */
#include "draw2d/graph_record.h"

#include "draw2d/display.h"
#include "pelto.h"

GraphTable g_graphTable;
GraphSystemState g_graphSystem;

SurfaceFormatRequest GraphFormatRequest(const GraphData* graph) {
  return SurfaceFormatRequest{graph->texture,      graph->alphaChannel, graph->drawable,
                              graph->systemMemory, graph->alphaTest,    graph->colorBitDepth};
}

GraphData* GetGraphData(int handle) { return GetHandleRecord(&g_graphTable, handle); }

int QueryGraphSizeBody(int handle, int* width, int* height) {
  if (handle == SCREEN_BACK || handle == SCREEN_FRONT) return QueryScreenSize(width, height);
  const GraphData* graph = GetGraphData(handle);
  if (!graph) return -1;
  if (width) *width = graph->width;
  if (height) *height = graph->height;
  return 0;
}
