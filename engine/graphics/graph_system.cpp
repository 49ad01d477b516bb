// The graph system's set-up and tear-down. StartGraphSystem, which brings Direct3D up between the
// two halves of the set-up, is system/screen_mode.cpp.
#include <cstring>

#include "core/log.h"
#include "draw2d/draw_state.h"
#include "draw3d/direct3d_context.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "graphics/font.h"
#include "graphics/graph.h"
#include "graphics/graph_system.h"
#include "pelto.h"

// Runs before Direct3D is brought up, so it only resets records; CompleteGraphSystem must follow.
// A second call returns -1 and wipes nothing.
int BeginGraphSystem() {
  if (g_graphSystem.initialised) return -1;
  WriteLog("グラフィック管理系の初期化を行います\n");
  // The indent stays open until CompleteGraphSystem, so lines logged between the two halves are
  // nested under this one.
  LogIndent();

  // Carried across the memset, so that a restore callback installed before the set-up stays in
  // force.
  const auto restoreCallback = g_graphSystem.restoreCallback;
  std::memset(&g_graphSystem, 0, sizeof g_graphSystem);
  g_graphSystem.restoreCallback = restoreCallback;
  ResetDrawState();
  ResetHandleTable(&g_graphTable);
  g_graphSystem.settings.useTextures = 1;
  g_graphSystem.settings.alphaTest = 1;

  g_graphSystem.initialised = 1;
  return 0;
}

int CompleteGraphSystem() {
  g_graphSystem.drawing3D = g_d3d.setUp && Direct3DPathOn();
  WriteLog(g_graphSystem.drawing3D ? "３Ｄグラフィック描画機能を使用します\n"
                                   : "３Ｄグラフィック描画機能は使用しません\n");

  SetDrawTargetBody(SCREEN_FRONT);
  // BeginGraphSystem zeroed the target size, so it has to be filled in before the region is taken
  // from it.
  SetDrawRegionBody(0, 0, g_graphSystem.targetWidth, g_graphSystem.targetHeight);
  TellDrawState3D();
  SetDefaultFontSettings();
  ResetFontHandles();

  LogUnindent();
  WriteLog("グラフィック管理系の初期化は正常に終了しました\n");
  return 0;
}

// Does nothing when the system is not up, so a repeated stop returns 0.
int StopGraphSystem() {
  if (!g_graphSystem.initialised) return 0;
  RemoveAllGraphs(0);
  RemoveAllFontHandles();
  g_graphSystem.initialised = 0;
  WriteLog("グラフィック管理系の終了処理は正常に終了しました\n");
  return 0;
}
