// 2D drawing: the choice between hardware copies and the software blitters, and the software
// members themselves on locked DirectDraw surfaces. Windows builds only; every operation runs
// under the library lock and first flushes pending 3D drawing.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include "draw2d/graph_record.h"
#include "draw2d/shape_spans.h"
#include "image/graph_image.h"

// A graph's piece at its own size at (x, y): a hardware copy when no per-pixel work is asked
// for, else the software blitter.
int G_DDraw_DrawGraph(int x, int y, int piece, int transparent);
// The graph scaled into (x1, y1)-(x2, y2); reversed corners mirror it. The float twin cuts its
// coordinates toward zero.
int G_DDraw_DrawExtendGraph(int x1, int y1, int x2, int y2, const GraphData* graph,
                            int transparent);
int G_DDraw_DrawExtendGraphF(float x1, float y1, float x2, float y2, const GraphData* graph,
                             int transparent);
// The graph mapped onto four corners (its picture's (0, 0), (width, 0), (0, height),
// (width, height)).
int G_DDraw_DrawModiGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                          const GraphData* graph, int transparent);
int G_DDraw_DrawModiGraphF(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                           float y4, const GraphData* graph, int transparent);
int G_DDraw_DrawFillBox(int x1, int y1, int x2, int y2, unsigned int color);
int G_DDraw_DrawLine(int x1, int y1, int x2, int y2, unsigned int color);
// A circle, oval, triangle or thick line (draw2d/shape_spans.h) through the software blitters.
int G_DDraw_DrawShape(const Shape& shape, unsigned int color);
// The outline of (x1, y1)-(x2, y2) as four software lines.
int PutLineBoxSoftware(int x1, int y1, int x2, int y2, unsigned int color);

// The 2D storage's read member (GraphStorage::readRect).
int ReadGraphRect2D(const GraphData* graph, const PixelRect& rect, GraphImage* out);

// The 2D storage's draw member: the graph's piece at its own size.
int DrawGraph2D(int x, int y, const GraphData* graph, int transparent);

// Copies rect of the source to (x, y) of the destination. method 0: BltFast, 1: GDI BitBlt,
// -1: whichever the copy speed test chose.
int SurfaceCopy(IDirectDrawSurface7* dest, IDirectDrawSurface7* source, int x, int y,
                const RECT& rect, int method);
// The screen rectangle (x1, y1)-(x2, y2) of the current target into the graph. With
// wholeScreen 0, the front screen in window mode is read as the whole desktop.
int CopyScreenToGraph2D(int x1, int y1, int x2, int y2, const GraphData* graph, int wholeScreen);

// Before 2D access to a surface, everything drawn through the Direct3D device is finished. The
// Direct3D set-up hands the flush over while its object exists (null when it goes).
void SetDeviceFlush(int (*flush)());
void FlushDrawing3DBefore2D();
