// The record holding a graph's pixels, for tests that read or write them. Windows builds only.
#pragma once
#include "draw2d/surface2d.h"
#include "graphics/graph.h"

// The 2D surface of the graph's first piece, or null.
inline Surface2D* GraphPiece(int graph) {
  const GraphData* record = GetGraphData(graph);
  if (!record || record->surfaceCount == 0) return nullptr;
  return GetSurface2D(static_cast<int>(record->surfaceHandles[0]));
}

inline SurfaceData* GraphSurfaceData(int graph) { return GetSurface2DData(GraphPiece(graph)); }
