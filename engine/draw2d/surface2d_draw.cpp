// The 2D storage's drawing: a graph at its own size by a hardware copy or the software blitters,
// outlined boxes as lines, surface copies and the copy of a screen rectangle into a graph.
#include <algorithm>

#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw_internal.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/surface2d.h"
#include "pelto.h"

namespace {

int (*g_deviceFlush)() = nullptr;

}  // namespace

void SetDeviceFlush(int (*flush)()) { g_deviceFlush = flush; }

// Called before 2D code touches a surface, so that 3D drawing still waiting in the device lands
// first and the order of drawing is kept.
void FlushDrawing3DBefore2D() {
  if (g_display.directDraw && g_deviceFlush) g_deviceFlush();
}

PixelRect CurrentDrawArea() {
  const RECT& area = g_drawState.drawArea;
  return PixelRect{area.left, area.top, area.right, area.bottom};
}

namespace {

// Both sides must reach the screen's size: on a 640 x 480 screen, 640 x 480 passes and 640 x 479
// does not.
bool ScreenSizedAtLeast(const PixelRect& rect) {
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  return rect.right - rect.left >= width && rect.bottom - rect.top >= height;
}

// Per-pixel work is needed for blending, brightness and an alpha plane; BlendAlpha at 255 with
// white brightness on an opaque graph is a plain copy.
bool NeedsSoftware(const SurfaceData* data) {
  // On an 8-bit screen every graph takes the plain copy, with blending and brightness left out.
  if (ScreenIs8Bit()) return false;
  const DrawingState& state = g_drawState;
  const bool white = state.brightness == 0xFFFFFF;
  if (data->alphaChannel) return true;
  if (!white) return true;
  if (state.blendMode == BlendAlpha && state.blendParam == 255) return false;
  return state.blendMode != BlendNone;
}

// The plan's rectangles are in target coordinates before the window offset, which is added here: a
// left of 10 with windowClip.left 100 lands at 110. The results of the copies are not passed on;
// the answer is 0 in each case.
int HardwareCopy(const GraphBlitPlan& plan, const SurfaceData* data, int transparent) {
  IDirectDrawSurface7* target = g_drawState.targetSurface;
  const int x = plan.dest.left + g_drawState.windowClip.left;
  const int y = plan.dest.top + g_drawState.windowClip.top;
  RECT source{plan.source.left, plan.source.top, plan.source.right, plan.source.bottom};
  // GDI is used only when the target is outside video memory, the graph is not in system memory
  // and the display asks for it. A transparent graph smaller than the screen still falls through
  // to BltFast.
  if (!g_drawState.targetInVideoMemory && !data->systemMemory && g_display.useBitBltForCopy) {
    if (!transparent) {
      SurfaceCopy(target, data->surface, x, y, source, 1);
      return 0;
    }
    if (ScreenSizedAtLeast(plan.dest)) {
      // GDI cannot key: the picture goes through WorkSurface1, whose own key is 0.
      SurfaceCopy(g_display.workSurface1, data->surface, 0, 0, source, 1);
      // The picture now sits at the work surface's corner, so a source of (16, 8)-(656, 488) is
      // read back as (0, 0)-(640, 480).
      RECT work{0, 0, source.right - source.left, source.bottom - source.top};
      target->BltFast(x, y, g_display.workSurface1, &work, DDBLTFAST_SRCCOLORKEY);
      return 0;
    }
  }
  // With SRCCOLORKEY, BltFast skips pixels matching the key set on the source surface itself.
  target->BltFast(x, y, data->surface, &source,
                  transparent ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY);
  return 0;
}

}  // namespace

int G_DDraw_DrawGraph(int x, int y, int piece, int transparent) {
  if (!g_display.directDraw) return -1;
  const Surface2D* surface = GetSurface2D(piece);
  const SurfaceData* data = GetSurface2DData(surface);
  if (!data || !data->surface || !g_drawState.targetSurface) return -1;
  FlushDrawing3DBefore2D();
  GraphBlitPlan plan{};
  // A graph with nothing to draw inside the draw area is a success, not an error.
  if (!PlanGraphBlit(CurrentDrawArea(), x, y, surface->sourceX, surface->sourceY, surface->width,
                     surface->height, &plan))
    return 0;
  if (NeedsSoftware(data))
    return DrawGraphSoftware(plan, data, transparent, SurfaceDataScreenKey(data));
  return HardwareCopy(plan, data, transparent);
}

// One handle is enough because a 2D graph has a single piece.
int DrawGraph2D(int x, int y, const GraphData* graph, int transparent) {
  if (graph->surfaceCount == 0) return -1;
  return G_DDraw_DrawGraph(x, y, static_cast<int>(graph->surfaceHandles[0]), transparent);
}

// x2 and y2 are excluded, and each pixel is drawn once so that blended corners are not blended
// twice. A box (10, 10)-(13, 13) gives 3 pixels on top, 2 on the right, 2 at the bottom and 1 on
// the left: the 8 border pixels of a 3 x 3 square.
int PutLineBoxSoftware(int x1, int y1, int x2, int y2, unsigned int color) {
  // Top row, right column, bottom row, left column, each end point left out.
  const int lines[4][4] = {{x1, y1, x2, y1},
                           {x2 - 1, y1 + 1, x2 - 1, y2},
                           {x1, y2 - 1, x2 - 1, y2 - 1},
                           {x1, y1 + 1, x1, y2 - 1}};
  int result = 0;
  for (const auto& l : lines) result |= G_DDraw_DrawLine(l[0], l[1], l[2], l[3], color);
  return result;
}

int SurfaceCopy(IDirectDrawSurface7* dest, IDirectDrawSurface7* source, int x, int y,
                const RECT& rect, int method) {
  // HardwareCopy passes 1 to force GDI; CopyScreenToGraph2D passes -1 to leave the choice to this
  // setting, or 0 for BltFast.
  if (method == -1) method = g_display.useBitBltForCopy;
  if (method == 1) {
    HDC destDc = nullptr;
    HDC sourceDc = nullptr;
    if (FAILED(dest->GetDC(&destDc))) return -1;
    if (FAILED(source->GetDC(&sourceDc))) {
      dest->ReleaseDC(destDc);
      return -1;
    }
    const BOOL copied = BitBlt(destDc, x, y, rect.right - rect.left, rect.bottom - rect.top,
                               sourceDc, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    source->ReleaseDC(sourceDc);
    dest->ReleaseDC(destDc);
    return copied ? 0 : -1;
  }
  // BltFast takes a pointer to a non-const RECT, so it gets a copy.
  RECT from = rect;
  return SUCCEEDED(dest->BltFast(x, y, source, &from, DDBLTFAST_NOCOLORKEY)) ? 0 : -1;
}

// Reads from the current target surface, so SetTargetSurface2D must have succeeded before. The
// graph receives the pixels from its top-left corner on; parts the source does not cover keep what
// they had.
int CopyScreenToGraph2D(int x1, int y1, int x2, int y2, const GraphData* graph, int wholeScreen) {
  IDirectDrawSurface7* source = g_drawState.targetSurface;
  if (!g_display.directDraw || !source || !graph) return -1;
  int sourceWidth = 0;
  int sourceHeight = 0;
  int ox = 0;
  int oy = 0;
  if (!wholeScreen && g_window.windowMode && g_drawState.drawTarget == SCREEN_FRONT) {
    sourceWidth = GetSystemMetrics(SM_CXSCREEN);
    sourceHeight = GetSystemMetrics(SM_CYSCREEN);
  } else {
    QueryGraphSize(g_drawState.drawTarget, &sourceWidth, &sourceHeight);
    ox = g_drawState.windowClip.left;
    oy = g_drawState.windowClip.top;
  }
  if (x1 < 0 || y1 < 0 || x1 >= x2 || y1 >= y2 || x1 >= sourceWidth || y1 >= sourceHeight ||
      x2 - x1 > graph->width || y2 - y1 > graph->height)
    return -1;
  // Comes after the checks, so a refused call does not flush, and before the copy, so pending 3D
  // drawing is part of what is read.
  FlushDrawing3DBefore2D();
  int result = 0;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const Surface2D* piece = GetSurface2D(static_cast<int>(graph->surfaceHandles[i]));
    const SurfaceData* data = GetSurface2DData(piece);
    if (!data || !data->surface) return -1;
    // The piece's part of the rectangle, in source coordinates, inside the source.
    const int left = std::max(x1, x1 + piece->xInGraph);
    const int top = std::max(y1, y1 + piece->yInGraph);
    const int right = std::min({x2, x1 + piece->xInGraph + piece->width, sourceWidth});
    const int bottom = std::min({y2, y1 + piece->yInGraph + piece->height, sourceHeight});
    if (right <= left || bottom <= top) continue;
    // The limits were tested without the window offset; it is added only now, to turn target
    // positions into surface positions.
    const RECT from{left + ox, top + oy, right + ox, bottom + oy};
    // For a derived graph with sourceX 64, the column at x1 goes to 64 in the shared surface,
    // which keeps the copy inside that graph's own part.
    const int x = piece->sourceX + (left - x1 - piece->xInGraph);
    const int y = piece->sourceY + (top - y1 - piece->yInGraph);
    result |= SurfaceCopy(data->surface, source, x, y, from, data->systemMemory ? -1 : 0);
  }
  return result;
}
