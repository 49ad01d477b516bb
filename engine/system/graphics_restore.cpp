// The rebuild of the display after its surfaces were lost: what lives on the DirectDraw object
// is let go of, the object and the screen are made again at the current mode, and everything is
// brought back on them in order, ending with the graphs' reload and the movies.
#include "system/graphics_restore.h"

#include "core/fatal.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/lock_hold.h"
#include "draw2d/surface2d.h"
#include "draw3d/direct3d.h"
#include "draw3d/draw_calls.h"
#include "graphics/draw_settings.h"
#include "graphics/flip.h"
#include "graphics/graph_restore.h"
#include "graphics/movie.h"
#include "input/input.h"
#include "system/message_pump.h"

int RestoreGraphics() {
  ReleaseHeldLocks();
  // Movie streams hold surfaces of the DirectDraw object that goes; they are opened again on the
  // new one at the end.
  ReleaseAllMovieStreams();
  ReleaseDirect3DForRestore();
  ReleaseScreenSurfaces();
  EndInput();
  // The old object goes with the 2D surfaces' DirectDraw surfaces and the clipper; the new one
  // comes at the current mode, with the 2D surfaces made again (their colour keys set) and a
  // new clipper.
  ReleaseDirectDrawObject(ReleaseAllSurface2DMemory);
  RecreateDirectDrawObject(RecreateAllSurface2DMemory);
  // The mode that worked until the loss cannot be made again: nothing is left to draw into.
  if (CreateScreenSurfaces() == -1) FatalStop("画面の復元に失敗しました");
  ResetPalette();
  SetTargetSurface2D(g_drawState.drawTarget);

  RestoreDirect3D();
  if (g_graphSystem.drawing3D) {
    // The textures are new surfaces: the blend graph's and a texture graph target's are taken
    // again.
    TellDrawState3D();
    SetDrawTarget3D(g_drawState.drawTarget);
  }
  WaitWhileInactive();
  const RECT area = g_drawState.requestedDrawArea;
  SetDrawRegionBody(area.left, area.top, area.right, area.bottom);

  FlipScreenBody();
  MarkGraphsLost();
  ReopenAllMovies();
  return 0;
}
