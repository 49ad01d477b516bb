// The drawing calls' dispatch: a graph to its storage, a box to the 3D side or the 2D side.
// Windows builds only; everything runs under the library lock.
#pragma once

// The bodies of the public PutGraph, PutBox, PutLine and the graphs' scaled, four-corner and
// turned kin (corners: top-left, top-right, bottom-left, bottom-right). -1 for an unknown graph,
// or one the blend graph refuses; 0 with nothing drawn when the draw area is empty. The float
// forms keep fractions of a pixel where the 3D side draws.
int PutGraphBody(int x, int y, int graph, int flag);
int PutBoxBody(int x1, int y1, int x2, int y2, unsigned int color, int fill);
int PutLineBody(int x1, int y1, int x2, int y2, unsigned int color);
// The bodies of the public PutPixel and the shapes: which pixels each covers is the rule of
// draw2d/shape_spans.h. -1 for a negative radius or thickness.
int PutPixelBody(int x, int y, unsigned int color);
int PutCircleBody(int x, int y, int radius, unsigned int color, int fill);
int PutOvalBody(int x, int y, int radiusX, int radiusY, unsigned int color, int fill);
int PutTriangleBody(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int color, int fill);
int PutThickLineBody(int x1, int y1, int x2, int y2, unsigned int color, int thickness);
int DrawExtendGraphBody(int x1, int y1, int x2, int y2, int graph, int transparent);
int DrawExtendGraphFBody(float x1, float y1, float x2, float y2, int graph, int transparent);
int DrawModiGraphBody(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                      int transparent);
int DrawModiGraphFBody(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                       float y4, int graph, int transparent);
// The graph scaled and turned clockwise by angle (radians) about its point (centerX, centerY),
// which lands on (x, y); drawn through the four-corner member.
int DrawTurnGraphBody(float x, float y, float centerX, float centerY, double scale, double angle,
                      int graph, int transparent);
// The screen rectangle (x1, y1)-(x2, y2) of the current target into any graph, through its
// storage; flag as wholeScreen (draw2d/draw2d.h). -1 for an unknown handle.
int CopyScreenToGraph(int x1, int y1, int x2, int y2, int graph, int flag);
