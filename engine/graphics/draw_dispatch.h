// The drawing calls' dispatch: a graph to its storage, a box to the 3D side or the 2D side.
// Windows builds only; everything runs under the library lock.
#pragma once

// The bodies of the public PutGraph, PutBox and their scaled and four-corner kin. -1 for an
// unknown graph, or one the blend graph refuses; 0 with nothing drawn when the draw area is
// empty.
int PutGraphBody(int x, int y, int graph, int flag);
int PutBoxBody(int x1, int y1, int x2, int y2, unsigned int color, int fill);
int DrawExtendGraphBody(int x1, int y1, int x2, int y2, int graph, int transparent);
int DrawModiGraphBody(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                      int transparent);
// The screen rectangle (x1, y1)-(x2, y2) of the current target into any graph, through its
// storage; flag as wholeScreen (draw2d/draw2d.h). -1 for an unknown handle.
int CopyScreenToGraph(int x1, int y1, int x2, int y2, int graph, int flag);
