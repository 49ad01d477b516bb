// The display's start, mode changes and end: the display's DirectDraw steps, and around them the
// modules that live on its surfaces, taken down before a new mode and brought up after it in
// this order: pending 3D drawing, the graph system, Direct3D, the screen; then Direct3D, the
// graph system, the default font, the on-screen log and the palette.
#include "system/screen_mode.h"

#include <cstdint>

#include "core/fatal.h"
#include "core/log.h"
#include "core/window_state.h"
#include "draw2d/blitter.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/lock_hold.h"
#include "draw2d/surface2d.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d.h"
#include "graphics/draw_target.h"
#include "graphics/flip.h"
#include "graphics/font.h"
#include "graphics/graph_system.h"
#include "pelto.h"
#include "system/message_pump.h"

namespace {

bool Direct3DAllowed() { return !g_display.notUse3D && !g_display.systemMemoryScreen; }

// The surfaces of a running program's new mode could not be made: the old mode is made again,
// failing that 640 x 480 x 16, with -1 or -2 as SetScreenMode says. Only a display that can make
// neither stops the program.
int GoBackToWorkingMode(const ScreenMode& old) {
  const ScreenMode fallbacks[] = {old, {640, 480, 16, 0}};
  int result = -1;
  for (const ScreenMode& mode : fallbacks) {
    WriteLogFormat("画面モードを %d x %d %d bit に戻します", mode.width, mode.height, mode.depth);
    RecordScreenMode(mode);
    if (RebuildDirectDrawObject(mode, DeleteAllSurface2D) == kNoDisplayModeServed) {
      g_window.windowMode = 1;
      GoOnInWindow();
    }
    if (CreateScreenForMode() == 0) return result;
    result = -2;
  }
  FatalStop("画面モードを戻せませんでした");
}

}  // namespace

int InitDisplay() {
  if (g_display.directDraw) return -1;
  WriteLog("DirectDraw 関連の初期化を行います\n");
  LogIndent();
  OpenDirectDraw();
  ApplyScreenMode(-1, -1, -1, 1, -1);

  // One empty frame, so the window does not show what lay under it. (A window that keeps a GDI
  // background of its own would skip this; the main window never does.)
  SetDrawTargetBody(SCREEN_BACK);
  ClearTarget();
  PresentScreen();
  SetDrawTargetBody(SCREEN_FRONT);

  ProbeOverlay();
  LogUnindent();
  WriteLog("DirectDraw 関連の初期化は正常に終了しました\n");
  BuildProductTable();
  g_display.ready = 1;
  return 0;
}

int ApplyScreenMode(int width, int height, int bitDepth, int force, int refreshRate) {
  ReleaseHeldLocks();
  const ScreenMode old = CurrentScreenMode();
  const ScreenMode wanted{width == -1 ? old.width : width, height == -1 ? old.height : height,
                          bitDepth == -1 ? old.depth : bitDepth,
                          refreshRate == -1 ? old.rate : refreshRate};
  if (!force && wanted.width == old.width && wanted.height == old.height &&
      wanted.depth == old.depth && wanted.rate == old.rate)
    return 0;
  WriteLog("画面モード変更処理を開始します\n");
  LogIndent();
  DefaultFontMemo defaultFont{};
  RememberDefaultFont(&defaultFont);
  RecordScreenMode(wanted);
  if (!g_display.directDraw) {
    LogUnindent();
    return 0;  // the values wait for InitDisplay
  }

  WaitBeforeModeChange();
  FlushDrawing3D();
  StopGraphSystem();
  EndDirect3D();
  ReleaseScreenPalette();
  ReleaseScreenSurfaces();

  int result = 0;
  std::uint32_t transparentColor = 0;
  if (g_display.ready) {
    transparentColor = g_drawState.transparentColor;
    result = RebuildDirectDrawObject(old, DeleteAllSurface2D);
    // A running program is never ended by a mode the display refuses: it goes on in a window.
    if (result == kNoDisplayModeServed) {
      WriteLog("ウインドウモードで続行します\n");
      g_window.windowMode = 1;
      GoOnInWindow();
      result = -1;
    }
  } else {
    result = SetFirstScreenMode(old);
  }

  if (CreateScreenForMode() == -1) result = GoBackToWorkingMode(old);
  if (Direct3DAllowed()) InitDirect3D();
  StartGraphSystem();
  RemakeDefaultFont(&defaultFont);
  SetupOnScreenLog();
  SetupPalette();
  MeasureDisplay();

  if (g_display.ready) g_drawState.transparentColor = transparentColor;
  LogUnindent();
  WriteLog("画面モード変更処理は正常に終了しました\n");
  ProcessMessageBody();
  g_display.presentCount = 0;
  return result;
}

int EndDisplay() {
  ReleaseHeldLocks();
  if (!g_display.directDraw) return 0;
  WriteLog("DirectDraw 関連の終了処理をおこないます\n");
  LogIndent();
  ReleaseScreenPalette();
  StopGraphSystem();
  DeleteAllSurface2D();
  EndDirect3D();
  CloseDirectDraw();
  LogUnindent();
  WriteLog("DirectDraw 関連の終了処理は正常に終了しました\n");
  g_display.ready = 0;
  return 0;
}

int SetUseVideoMemoryScreenBody(int flag) {
  g_display.systemMemoryScreen = !flag;
  if (!g_display.ready) return 0;
  const int target = g_drawState.drawTarget;
  const int result = ApplyScreenMode(-1, -1, -1, 1, -1);
  if (target == SCREEN_BACK || target == SCREEN_FRONT) SetDrawTargetBody(target);
  return result;
}

int SetScreenModeBody(int width, int height, int bitDepth) {
  if (width <= 0 || height <= 0 || width > kScreenSideMax || height > kScreenSideMax ||
      (bitDepth != 8 && bitDepth != 16 && bitDepth != 32))
    return WriteLogFormat("画面モード %d x %d %d bit は指定できません", width, height, bitDepth);
  // A running program's window must fit the desktop, as at start-up.
  if (g_display.ready && ScreenPassesDesktop(width, height))
    return WriteLogFormat("画面 %d x %d はデスクトップに収まりません", width, height);
  // In exclusive full screen a mode that neither the display nor a fall-back of the rebuild
  // serves is refused before anything is taken down.
  const ScreenMode wanted{width, height, bitDepth, g_display.refreshRate};
  if (g_display.ready && !DisplayInWindow() &&
      RefuseUnservedFullScreen(wanted, CurrentScreenMode()) == -1)
    return -1;
  return ApplyScreenMode(width, height, bitDepth, 0, -1);
}

int SetWaitVerticalBlankSetting(int flag) {
  g_window.noVerticalBlankWait = flag ? 0 : 1;
  return SetWaitVerticalBlankBody(flag ? 1 : 0);
}

int StartGraphSystem() {
  if (BeginGraphSystem() == -1) return 0;
  // The mode change has usually brought Direct3D up just before; then it is in use as it is.
  if (!Direct3DPathOn() && Direct3DAllowed()) InitDirect3D();
  return CompleteGraphSystem();
}
