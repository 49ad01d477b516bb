// Graphs and boxes drawn through the Direct3D device, and its render target. Each returns 0
// (also when nothing is visible) or -1; -1 when the 3D path is off. While the target cannot be
// rendered to, graph draws do nothing and boxes go to the software side. Windows builds only.
#pragma once
#include "draw2d/shape_spans.h"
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
// A box as PutBox draws it: BlendSub subtracts as the software side does.
int PutBox3D(int x1, int y1, int x2, int y2, unsigned int color, int fill);
// The plain boxes, whose BlendSub is the device's own (the colour times the destination turned
// round): white in BlendSub turns the pixels round, as the subtracting passes need.
int PutFillBox3D(int x1, int y1, int x2, int y2, unsigned int color);
int PutLineBox3D(int x1, int y1, int x2, int y2, unsigned int color);
// A pass of the blend mode, parameter and brightness: kept in the drawing state and told to the
// device.
void SetDrawPass3D(int mode, int parameter, std::uint32_t brightness);
// A shape's spans (draw2d/shape_spans.h) as quads one pixel high, in the same batch as the rest;
// BlendSub subtracts as the software side does.
int PutShape3D(const Shape& shape, unsigned int color);

int SetDrawTarget3D(int target);
// Clears the screens' Z buffer while a screen is the draw target (the screens themselves are
// cleared by the 2D side); clears a texture graph target with its Z buffer.
int ClearTarget3D();
int ClearPiecesTarget3D(const GraphData* graph);
