// Making the frame drawn on the back screen visible, the vertical-blank waits, the present
// count and the clearing of the draw target.
#include "graphics/flip.h"

#include "core/clock.h"
#include "core/frame_pacer.h"
#include "core/log.h"
#include "core/system_hooks.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/display_internal.h"
#include "draw2d/display_rules.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/graph_storage.h"
#include "draw2d/lock_hold.h"
#include "draw2d/present_wait.h"
#include "draw3d/direct3d.h"
#include "draw3d/draw_calls.h"
#include "graphics/draw_settings.h"
#include "graphics/font.h"
#include "pelto.h"

namespace {

// FlipScreenBody swaps the surfaces when the program has the screen to itself and otherwise hands
// over to PresentScreen, which copies the back surface to the primary. Both draw the on-screen log
// and then flush queued 3D drawing, so that everything is on the surface before it is shown. Time
// and scan line of the last present live in g_display and are written both here and by
// WaitVerticalBlankBody, so the paths that only wait add to presentCount themselves.
void NotePresent() {
  g_display.lastPresentTime = GetTimeMs();
  g_display.lastPresentScanLine = DisplayScanLine();
  ++g_display.presentCount;
}

// Draws the on-screen log over the screen while its switch is on, with the whole screen as draw
// area and no blending.
void DrawOnScreenLogStep() {
  if (!g_onScreenLog.setUp || !g_onScreenLog.visible) return;
  // The log draws through the shared drawing state, so the caller's area and blend mode are kept
  // here and put back below.
  const RECT area = g_drawState.drawArea;
  const int mode = g_drawState.blendMode;
  const int param = g_drawState.blendParam;
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  SetDrawRegionBody(0, 0, width, height);
  SetBlendModeBody(BlendNone, 0);
  DrawOnScreenLog();
  SetDrawRegionBody(area.left, area.top, area.right, area.bottom);
  SetBlendModeBody(mode, param);
}

// Waits, processing messages before every look, until the blank status equals `inBlank`.
// Returns ProcessMessage's last non-zero answer, or 0. A display that never changes its status
// does not hold the caller for more than the poll limit.
int PollBlank(bool inBlank) {
  // Taken once before the loop, so the limit covers the whole wait and not a single look.
  const std::uint32_t start = GetTimeMs();
  for (;;) {
    const int message = g_systemHooks.processMessages();
    if (message != 0) return message;
    if (DisplayInVerticalBlank() == inBlank) return 0;
    if (GetTimeMs() - start >= kRefreshPollLimitMs) return 0;
  }
}

std::int64_t ClockUs(void*) { return GetTimeUs(); }
void SleepFor(void*, unsigned int ms) { Sleep(ms); }
bool ProbeInBlank(void*) { return DisplayInVerticalBlank(); }
std::uint32_t ProbeScanLine(void*) { return DisplayScanLine(); }
void BlockUntilBlank(void*) {
  g_display.directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
}

// In full screen of the desktop kind, the bars of the desktop beside the stretched screen are
// black: the window has no background of its own.
void FillBesideScreen() {
  const RECT& place = g_window.screenPlace;
  const RECT& all = g_window.clientRect;
  const RECT bars[] = {{all.left, all.top, all.right, place.top},
                       {all.left, place.bottom, all.right, all.bottom},
                       {all.left, place.top, place.left, place.bottom},
                       {place.right, place.top, all.right, place.bottom}};
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0;
  for (const RECT& bar : bars) {
    if (bar.left >= bar.right || bar.top >= bar.bottom) continue;
    RECT rect = bar;
    g_display.primary->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
  }
}

}  // namespace

int FlipScreenBody() {
  ReleaseHeldLocks();
  if (!g_display.directDraw) return -1;
  g_systemHooks.waitWhileInactive();
  PaceFrame(&g_framePacer, PaceClock{nullptr, ClockUs, SleepFor});
  if (g_display.systemMemoryScreen || DisplayInWindow() || MainWindowHasMenu())
    return PresentScreen();
  DrawOnScreenLogStep();
  if (g_drawState.drawTarget == SCREEN_FRONT && g_display.waitVerticalBlank) {
    ++g_display.presentCount;
    return WaitVerticalBlankBody(1);
  }
  FlushDrawing3D();
  g_display.primary->Flip(nullptr,
                          DDFLIP_WAIT | (g_display.waitVerticalBlank ? 0 : DDFLIP_NOVSYNC));
  NotePresent();
  return 0;
}

int PresentScreen() {
  if (!g_display.directDraw) return -1;
  DrawOnScreenLogStep();
  if (g_drawState.drawTarget == SCREEN_FRONT) {
    ++g_display.presentCount;
    return WaitVerticalBlankBody(1);
  }
  FlushDrawing3D();
  if (!g_display.primary || !g_display.back) return -1;
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  RECT source{0, 0, width, height};
  if (g_display.waitVerticalBlank) WaitVBlankWithLead();
  if (g_window.windowMode) {
    const RECT client = MainWindowClientRect();
    const PixelRect r =
        PresentRectangle(client.left, client.top, width, height, g_window.windowScale);
    RECT dest{r.left, r.top, r.right, r.bottom};
    g_display.primary->Blt(&dest, g_display.back, &source, DDBLT_WAIT, nullptr);
  } else if (DesktopFullScreen()) {
    FillBesideScreen();
    RECT dest = g_window.screenPlace;
    g_display.primary->Blt(&dest, g_display.back, &source, DDBLT_WAIT, nullptr);
  } else if (MainWindowHasMenu()) {
    g_display.primary->Blt(nullptr, g_display.back, nullptr, DDBLT_WAIT, nullptr);
  } else {
    g_display.primary->BltFast(0, 0, g_display.back, &source, DDBLTFAST_WAIT);
  }
  NotePresent();
  return 0;
}

int WaitVerticalBlankBody(int count) {
  if (!g_display.directDraw || count < 0 || count > kVerticalBlankWaitMax) return -1;
  g_systemHooks.waitWhileInactive();
  if (count > 0) {
    for (int i = 0; i < count; ++i) {
      int message = PollBlank(false);
      if (message == 0) message = PollBlank(true);
      if (message < 0) return -1;
    }
  } else {
    PollBlank(true);
  }
  g_display.lastPresentTime = GetTimeMs();
  g_display.lastPresentScanLine = DisplayScanLine();
  return 0;
}

void WaitVBlankWithLead() {
  const BlankWaitProbe probe{nullptr, ProbeInBlank, ProbeScanLine, ClockUs, SleepFor,
                             BlockUntilBlank};
  int height = 0;
  QueryScreenSize(nullptr, &height);
  // In a window the scan lines are the desktop's.
  const int lines = DisplayInWindow() ? GetSystemMetrics(SM_CYSCREEN) : height;
  const BlankWaitTiming timing{g_display.frameTime, g_display.vsyncLeadTime, lines,
                               g_display.modeRefreshRate};
  WaitForPresentBlank(probe, timing, &g_display.lastLeadWaitUs);
}

int ClearTarget() {
  ReleaseHeldLocks();
  if (!g_display.directDraw) return -1;
  FlushDrawing3D();
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0;
  const int target = g_drawState.drawTarget;
  if (target == SCREEN_FRONT || target == SCREEN_BACK) {
    IDirectDrawSurface7* surface = g_drawState.targetSurface;
    if (!surface) return -1;
    int width = 0;
    int height = 0;
    QueryScreenSize(&width, &height);
    // On the front screen in a window the screen lies where drawing is offset to.
    const RECT& clip = g_drawState.windowClip;
    RECT rect{0, 0, width, height};
    if (target == SCREEN_FRONT) OffsetRect(&rect, clip.left, clip.top);
    surface->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    if (g_graphSystem.drawing3D) ClearTarget3D();
    return 0;
  }
  const GraphData* graph = GetGraphData(target);
  if (!graph) return -1;
  return graph->storage->clear(graph);
}
