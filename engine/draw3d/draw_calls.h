// Graphs and boxes drawn through the Direct3D device, and its render target. Each returns 0
// (also when nothing is visible) or -1; -1 when the 3D path is off. While the target cannot be
// rendered to, graph draws do nothing and boxes go to the software side. Windows builds only.
#pragma once
#include "draw3d/graph_pieces.h"

// The texture, colour key and alpha flags for drawing a piece (null for shapes), sent to the
// device. integer: the position is whole pixels.
int ApplyGraphDrawState(const Surface3DData* piece, int transparent, int integer);

int PutGraph3D(float x, float y, int graph, int transparent, int integer);
int PutExtendGraph3D(float x1, float y1, float x2, float y2, int graph, int transparent,
                     int integer);
// Corners: top-left, top-right, bottom-left, bottom-right of the picture.
int PutModiGraph3D(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                   float y4, int graph, int transparent);
int PutModiGraphInt3D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                      int transparent);
int PutFillBox3D(int x1, int y1, int x2, int y2, unsigned int color);
int PutLineBox3D(int x1, int y1, int x2, int y2, unsigned int color);

int SetDrawTarget3D(int target);
// Clears the screens' Z buffer while a screen is the draw target (the screens themselves are
// cleared by the 2D side); clears a texture graph target with its Z buffer.
int ClearTarget3D();
int ClearPiecesTarget3D(const GraphData* graph);
