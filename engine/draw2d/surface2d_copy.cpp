// Copies between DirectDraw surfaces (BltFast or GDI), the copy of a screen rectangle into a 2D
// graph, and the flush of the Direct3D device that comes before every 2D access to a surface.
#include <algorithm>

#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw_internal.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/lock_hold.h"
#include "draw2d/surface2d.h"
#include "pelto.h"

namespace {

// Null until SetDeviceFlush is called; FlushDrawing3DBefore2D then does nothing.
int (*g_deviceFlush)() = nullptr;

}  // namespace

void SetDeviceFlush(int (*flush)()) { g_deviceFlush = flush; }

// Drawing still queued in the device must land first, or it would appear over later 2D work and be
// missing from pixels read back.
void FlushDrawing3DBefore2D() {
  if (g_display.directDraw && g_deviceFlush) g_deviceFlush();
}

PixelRect CurrentDrawArea() {
  const RECT& area = g_drawState.drawArea;
  return PixelRect{area.left, area.top, area.right, area.bottom};
}

// Copies `rect` of the source to (x, y) unscaled. Method 1 is GDI, -1 takes the display's setting,
// and other values mean BltFast.
int SurfaceCopy(IDirectDrawSurface7* dest, IDirectDrawSurface7* source, int x, int y,
                const RECT& rect, int method) {
  // DirectDraw refuses both GetDC and blits on a locked surface, so locks kept open between draws
  // must end here.
  ReleaseHeldLocks();
  if (method == -1) method = g_display.useBitBltForCopy;
  if (method == 1) {
    HDC destDc = nullptr;
    HDC sourceDc = nullptr;
    if (FAILED(dest->GetDC(&destDc))) return -1;
    if (FAILED(source->GetDC(&sourceDc))) {
      // A surface stays locked while its DC is out, so the destination's must be returned on this
      // path too.
      dest->ReleaseDC(destDc);
      return -1;
    }
    const BOOL copied = BitBlt(destDc, x, y, rect.right - rect.left, rect.bottom - rect.top,
                               sourceDc, rect.left, rect.top, SRCCOPY);
    // GDI may batch the blit; flushing completes it before the DCs go back.
    GdiFlush();
    source->ReleaseDC(sourceDc);
    dest->ReleaseDC(destDc);
    return copied ? 0 : -1;
  }
  RECT from = rect;
  return SUCCEEDED(dest->BltFast(x, y, source, &from, DDBLTFAST_NOCOLORKEY)) ? 0 : -1;
}

int CopyScreenToGraph2D(int x1, int y1, int x2, int y2, const GraphData* graph, int wholeScreen) {
  IDirectDrawSurface7* source = g_drawState.targetSurface;
  if (!g_display.directDraw || !source || !graph) return -1;
  int sourceWidth = 0;
  int sourceHeight = 0;
  int ox = 0;
  int oy = 0;
  // Here the target is the primary, which spans the desktop, so coordinates are the screen's own
  // and need no offset.
  if (!wholeScreen && DisplayInWindow() && g_drawState.drawTarget == SCREEN_FRONT) {
    sourceWidth = GetSystemMetrics(SM_CXSCREEN);
    sourceHeight = GetSystemMetrics(SM_CYSCREEN);
  } else {
    QueryGraphSizeBody(g_drawState.drawTarget, &sourceWidth, &sourceHeight);
    ox = g_drawState.windowClip.left;
    oy = g_drawState.windowClip.top;
  }
  // The top left corner must lie inside the source, but the far corner may pass it and is cut
  // below. A rectangle larger than the graph is refused, not cut.
  if (x1 < 0 || y1 < 0 || x1 >= x2 || y1 >= y2 || x1 >= sourceWidth || y1 >= sourceHeight ||
      x2 - x1 > graph->width || y2 - y1 > graph->height)
    return -1;
  FlushDrawing3DBefore2D();
  int result = 0;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const Surface2D* piece = GetSurface2D(static_cast<int>(graph->surfaceHandles[i]));
    const SurfaceData* data = GetSurface2DData(piece);
    if (!data || !data->surface) return -1;
    // The piece's part of the rectangle, in source coordinates, inside the source.
    const int left = std::max(x1, x1 + piece->xInGraph);
    const int top = std::max(y1, y1 + piece->yInGraph);
    // With x1 = 600, x2 = 700, a piece 200 wide and a source 640 wide, right is 640: 40 columns
    // are copied and the others keep their old pixels.
    const int right = std::min({x2, x1 + piece->xInGraph + piece->width, sourceWidth});
    const int bottom = std::min({y2, y1 + piece->yInGraph + piece->height, sourceHeight});
    if (right <= left || bottom <= top) continue;
    const RECT from{left + ox, top + oy, right + ox, bottom + oy};
    const int x = piece->sourceX + (left - x1 - piece->xInGraph);
    const int y = piece->sourceY + (top - y1 - piece->yInGraph);
    // Only surfaces in system memory follow the display's GDI setting; the others go by BltFast.
    result |= SurfaceCopy(data->surface, source, x, y, from, data->systemMemory ? -1 : 0);
  }
  return result;
}
