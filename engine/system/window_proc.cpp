// The main window's procedure: its closing, moving and sizing, painting from the back screen,
// activation and display changes, the cursor, character input, key and button presses and the
// notifications of the sound and network sides.
#include <windows.h>
#include <mmsystem.h>
#include <dbt.h>

#include "core/log.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/surface2d.h"
#include "draw3d/direct3d.h"
#include "graphics/draw_settings.h"
#include "graphics/flip.h"
#include "graphics/movie.h"
#include "input/input.h"
#include "input/pad_slots.h"
#include "input/pad_vibration.h"
#include "network/network.h"
#include "pelto.h"
#include "sound/sound.h"
#include "system/graphics_restore.h"
#include "system/window.h"

namespace {

// Handlers here turn window messages into changes of the shared g_window state and calls to the
// drawing, input, sound and network sides. MainWindowProc picks the case. A case that breaks out
// still reaches DefWindowProcW, while one that returns settles the message itself. Losing
// activation may set restorePending, which the next activation consumes, and display changes go
// through similar restore steps. When the graphics cannot be restored, RequestClose posts
// WM_CLOSE, which leads through DestroyWindow to WM_DESTROY and the quit flag.
constexpr UINT kMusicGraphMessage = WM_USER + 34;

// A mouse button's message counted for the presses: a double click is a press too.
void NoteButtonMessage(UINT message) {
  // Windows sends a double click as down, up, double-click, up, so counting the third message as a
  // press gives two presses and two releases.
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return NoteMouseButtonMessage(0, true);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return NoteMouseButtonMessage(1, true);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      return NoteMouseButtonMessage(2, true);
    case WM_LBUTTONUP:
      return NoteMouseButtonMessage(0, false);
    case WM_RBUTTONUP:
      return NoteMouseButtonMessage(1, false);
    case WM_MBUTTONUP:
      return NoteMouseButtonMessage(2, false);
  }
}

void RequestClose() {
  // The flag lets one WM_CLOSE through however many handlers ask. The message is posted, not sent,
  // so the window is destroyed only after the current handler has returned.
  if (g_window.closeRequested) return;
  g_window.closeRequested = 1;
  PostMessageA(g_window.mainWindow, WM_CLOSE, 0, 0);
}

void OnActivate(bool active) {
  if (active) {
    RestoreAllSurfaces2D();
    RestoreLostTextures();
    // restorePending is set below when a full-screen program is left. Without it, coming back only
    // has to resume the movies paused on the way out.
    if (!g_window.windowMode && g_window.restorePending && g_window.initialised) {
      RestoreGraphics();
      g_window.restorePending = 0;
    } else {
      PlayAllMovies();
    }
    return;
  }
  // A full-screen program that changed the display mode loses its surfaces when it is left.
  if (!g_window.windowMode && GetDirectDraw() && GetFullScreenModeSet()) {
    // With no callback registered the program could not rebuild its graphics on return, so it
    // closes now instead of waiting for the next activation.
    if (!g_graphSystem.restoreCallback) {
      WriteLog("復元関数が登録されていないため終了します\n");
      RequestClose();
    } else {
      g_window.restorePending = 1;
    }
    return;
  }
  PauseAllMovies();
}

void OnDisplayChange(int depth, int width, int height) {
  // Full screen of the desktop kind covers the desktop at whatever size it now has.
  if (DesktopFullScreen()) ApplyWindowStyle();
  int currentWidth = 0;
  int currentHeight = 0;
  QueryScreenSize(&currentWidth, &currentHeight);
  const int currentDepth = QueryScreenBitDepth();
  // A notice that matches the current depth and size needs no rebuilding.
  if (depth == currentDepth && width == currentWidth && height == currentHeight) return;
  // A new mode is accepted at the same or a larger size, but never at 24 bits, and at 8 bits only
  // if the depth was 8 already. From 640 x 480 x 16, a change to 1024 x 768 x 32 is restored,
  // while 1024 x 768 x 8 closes the program.
  const bool manageable = g_graphSystem.restoreCallback && depth != 24 &&
                          (depth == currentDepth || depth != 8) && width >= currentWidth &&
                          height >= currentHeight;
  if (manageable) {
    // Movie streams are released and the colour format is read again before RestoreGraphics runs;
    // movies start only after it.
    ReleaseAllMovieStreams();
    ReadScreenColorFormat();
    RestoreGraphics();
    PlayAllMovies();
    return;
  }
  WriteLog(
      "復元関数が登録されていないためか画面が２４ビットカラーに変更されたため終了します\n");
  WriteLog("またはスクリーンが小さすぎるためか色ビット数の違いが大きいためか終了します\n");
  RequestClose();
}

void OnMove(int x, int y) {
  const RECT& old = g_window.clientRect;
  // The new rectangle is built in full before it is assigned, so old still gives the previous
  // size: (10, 10)-(650, 490) moved to (50, 60) becomes (50, 60)-(690, 540).
  g_window.clientRect =
      RECT{x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
  if (!g_graphSystem.initialised) return;
  // Drawing on the front screen is clipped to the window's place on the desktop, so the clip must
  // follow the window before the draw region is set again.
  if (g_drawState.drawTarget == SCREEN_FRONT) g_drawState.windowClip = g_window.clientRect;
  const RECT area = g_drawState.requestedDrawArea;
  SetDrawRegionBody(area.left, area.top, area.right, area.bottom);
}

void OnPaint(HWND window) {
  PAINTSTRUCT paint;
  // BeginPaint and EndPaint must run on both paths: they validate the update region, and without
  // that Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(window, &paint);
  if (!g_window.initialised)
    FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  else
    PresentScreen();
  EndPaint(window, &paint);
}

}  // namespace

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      WriteLog("ウインドウが破棄されようとしています\n");
      g_window.destroyed = 1;
      WriteLog("ソフトを終了する準備が整いました\n");
      PostQuitMessage(0);
      g_window.quit = 1;
      break;
    case WM_MOVE:
      // The halves of lParam are signed, since a window can lie left of or above the primary
      // monitor: 0xFFF8 must be read as -8, not 65528.
      if (g_window.windowMode && !g_window.changingMode)
        OnMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      break;
    case WM_SIZE:
      if (wParam != SIZE_MAXIMIZED) FitWindow();
      break;
    case WM_ACTIVATE:
      // The flag is updated even during start-up, when the restore and movie work of OnActivate is
      // skipped.
      g_window.active = LOWORD(wParam) != WA_INACTIVE;
      if (!g_window.active) StopPadVibrations();
      if (!g_window.startupInProgress) OnActivate(g_window.active != 0);
      break;
    case WM_PAINT:
      OnPaint(window);
      return 0;
    case WM_CLOSE:
      WriteLog("ウインドウを閉じようとしています\n");
      DestroyWindow(window);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
      NoteButtonMessage(message);
      KeepCursorHidden();
      break;
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
      KeepCursorHidden();
      break;
    case WM_DISPLAYCHANGE:
      if (DisplayInWindow() && !g_window.changingMode)
        OnDisplayChange(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
      // Set even when the change was skipped above, so the flag tells that the message came, not
      // that anything was restored.
      g_window.displayChangeDone = 1;
      break;
    case WM_KEYDOWN:
      PutControlKeyChar(static_cast<int>(wParam));
      NoteKeyMessageForPresses(static_cast<unsigned long>(lParam), true);
      break;
    case WM_SYSKEYDOWN:
      // Keys pressed with Alt held, and F10, come here. They count as presses but put no control
      // character, and DefWindowProcW still sees them, so Alt+F4 keeps working.
      NoteKeyMessageForPresses(static_cast<unsigned long>(lParam), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      NoteKeyMessageForPresses(static_cast<unsigned long>(lParam), false);
      break;
    case WM_MOUSEWHEEL:
      AddMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
      break;
    case WM_CHAR:
      // UTF-16 units: a character past U+FFFF comes as two.
      PutTypedUnit(static_cast<char16_t>(wParam));
      break;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam itself, so they are masked off before comparing.
      // Returning here keeps DefWindowProcW from starting the screen saver.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 1;
      break;
    case WM_MOVING:
      // A full-screen window stays where it is.
      if (!g_window.windowMode) GetWindowRect(window, reinterpret_cast<RECT*>(lParam));
      break;
    case MM_MCINOTIFY:
    case kMusicGraphMessage:
      HandleMusicMessage(message, wParam, lParam);
      break;
    case WM_DEVICECHANGE:
      if (wParam == DBT_DEVNODES_CHANGED) NotePadDevicesChanged();
      break;
    case kSocketMessage:
      return HandleSocketMessage(LOWORD(lParam), wParam, HIWORD(lParam));
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
