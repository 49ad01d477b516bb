/*
 * Holds the one drawing state record and resets it by zeroing everything, then setting the
 * non-zero defaults again.
 */
#include "draw2d/draw_state.h"

#include <cstring>

#include "pelto.h"

DrawingState g_drawState;

void ResetDrawState() {
  const int use3DBoxes = g_drawState.use3DBoxes;
  std::memset(&g_drawState, 0, sizeof g_drawState);
  g_drawState.use3DBoxes = use3DBoxes;
  g_drawState.drawTarget = SCREEN_FRONT;
  g_drawState.blendGraph = -1;
  g_drawState.brightness = 0xFFFFFF;
}
