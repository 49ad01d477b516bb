/*
 * Switches drawing between the two screens and graphs on the 2D and 3D sides. A switch flushes
 * pending 3D drawing, records the target with its window offset, sets the sides, then stores the
 * new size and sets the draw area. The size is kept in shared state because the next switch
 * compares against it after the old target may have been deleted.
 */
#include "graphics/draw_target.h"

#include "core/window_state.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/surface2d.h"
#include "draw3d/direct3d.h"
#include "draw3d/draw_calls.h"
#include "graphics/draw_settings.h"
#include "pelto.h"

RECT FrontScreenPlace() {
  if (!DisplayInWindow()) return RECT{0, 0, 0, 0};
  if (DesktopFullScreen()) return g_window.screenPlace;
  return MainWindowClientRect();
}

int SetDrawTargetBody(int target) {
  if (!g_graphSystem.initialised) return -1;
  FlushDrawing3D();
  if (target != SCREEN_BACK && target != SCREEN_FRONT && !GetGraphData(target)) return -1;

  const int previous = g_drawState.drawTarget;
  // The stored size: the previous target may be gone.
  const int previousWidth = g_graphSystem.targetWidth;
  const int previousHeight = g_graphSystem.targetHeight;
  g_drawState.drawTarget = target;
  g_drawState.windowClip = target == SCREEN_FRONT ? FrontScreenPlace() : RECT{0, 0, 0, 0};

  if (g_graphSystem.drawing3D) {
    // Going back is tried once: a previous target that both sides refuse as well stays.
    static int goingBack = 0;
    const int refused3D = SetDrawTarget3D(target) == -1;
    if (SetTargetSurface2D(target) == -1 && refused3D) {
      if (previous != target && !goingBack) {
        goingBack = 1;
        SetDrawTargetBody(previous);
        goingBack = 0;
      }
      return 0;
    }
  } else {
    SetTargetSurface2D(target);
  }

  int width = 0;
  int height = 0;
  QueryGraphSizeBody(target, &width, &height);
  g_graphSystem.targetWidth = width;
  g_graphSystem.targetHeight = height;
  // An equal size keeps the draw area; going from 640x480 to a 256x256 graph resets it to 0, 0,
  // 256, 256.
  if (width == previousWidth && height == previousHeight) {
    const RECT area = g_drawState.drawArea;
    SetDrawRegionBody(area.left, area.top, area.right, area.bottom);
  } else {
    SetDrawRegionBody(0, 0, width, height);
  }
  return 0;
}

void DropDrawTarget() {
  // The back screen is a known target, so -1 here means the graph system is down, and the state is
  // set by hand with no surface.
  if (SetDrawTargetBody(SCREEN_BACK) == 0) return;
  g_drawState.drawTarget = SCREEN_BACK;
  g_drawState.targetSurface = nullptr;
}

int GetDrawTargetBody() { return g_drawState.drawTarget; }
