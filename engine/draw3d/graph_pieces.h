// The Direct3D side as the graph system sees it: the device set-up, the texture pieces of graphs
// and the transfers into them. Windows builds only.
#pragma once
#include "draw2d/pixel_transfer.h"
#include "graphics/graph.h"
#include "graphics/graph_image.h"

int CreateGraphPieces(GraphData* graph);
int DeriveGraphPieces(GraphData* graph, int x, int y, int width, int height,
                      const GraphData* source);
int DeleteSurface3DData(int handle);
int TransferImageToPieces(const GraphImage* image, const GraphImage* alphaImage,
                          const PixelRect* rect, int x, int y, GraphData* graph);
int FillGraphColor3D(GraphData* graph, int red, int green, int blue, int alpha);
int SetTargetSurface3D(int target);
