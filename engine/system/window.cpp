// The main window: its class, its styles in window and full-screen mode, its size, the change
// of mode and the title.
#include "system/window.h"

#include <cstring>

#include "core/clock.h"
#include "core/log.h"
#include "core/screen_fit.h"
#include "core/wide_text.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "graphics/draw_target.h"
#include "input/input.h"
#include "pelto.h"
#include "system/message_pump.h"
#include "system/screen_mode.h"

namespace {

// WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, and WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE.
constexpr DWORD kWindowModeStyle = 0x80CA0000;
constexpr DWORD kWindowModeExStyle = 0x300;
constexpr DWORD kFullScreenStyle = WS_POPUP;
constexpr DWORD kFullScreenExStyle = WS_EX_TOPMOST;
constexpr unsigned int kDisplayChangeWaitMs = 2000;

// In full screen a shown window stays shown: taking WS_VISIBLE away through the style would
// hide it behind the system's back.
DWORD StyleForMode() {
  if (!g_window.windowMode) {
    const bool shown = g_window.mainWindow && IsWindowVisible(g_window.mainWindow);
    return kFullScreenStyle | (shown ? WS_VISIBLE : 0);
  }
  return kWindowModeStyle | (g_window.visibleStyle ? WS_VISIBLE : 0);
}

DWORD ExStyleForMode() { return g_window.windowMode ? kWindowModeExStyle : kFullScreenExStyle; }

// The band the window belongs in. WS_EX_TOPMOST follows the band and moves only with it:
// SetWindowLongA leaves the bit as it was.
HWND BandForMode() { return g_window.windowMode ? HWND_NOTOPMOST : HWND_TOPMOST; }

// The whole desktop, which full screen of the desktop kind covers.
RECT DesktopRect() {
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The window's outer rectangle for the current mode: in window mode the scaled client area grown
// by the frame and centred on the desktop by the unscaled screen size; in full screen the
// screen's mode, or the desktop for the desktop kind.
RECT WindowRectForMode() {
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  if (DesktopFullScreen()) return DesktopRect();
  if (!g_window.windowMode) return RECT{0, 0, width, height};
  const double scale = WindowScaleOrOne();
  RECT rect{0, 0, static_cast<int>(width * scale), static_cast<int>(height * scale)};
  AdjustWindowRectEx(&rect, kWindowModeStyle, TRUE, kWindowModeExStyle);
  OffsetRect(&rect, (g_window.desktopWidth - width) / 2, (g_window.desktopHeight - height) / 2);
  return rect;
}

// Where the screen is stretched into the client area, which covers the desktop.
void NoteScreenPlace() {
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  const RECT& client = g_window.clientRect;
  const FitRect place = FitScreenInto(client.left, client.top, client.right - client.left,
                                      client.bottom - client.top, width, height);
  g_window.screenPlace = RECT{place.left, place.top, place.right, place.bottom};
  g_window.placedWidth = width;
  g_window.placedHeight = height;
}

// Window mode and the full-screen kind become these. Between a window and full screen of the
// desktop kind only the window changes: the display with every graph and font stays, and
// nothing is waited for. To or from exclusive full screen the display is rebuilt at the current
// mode, deleting every graph and font; when no display mode could serve exclusive full screen
// nothing changes and the result is -1.
int ChangeArrangement(int windowed, int kind) {
  const bool wasExclusive = !DisplayInWindow();
  const int oldWindowed = g_window.windowMode;
  const int oldKind = g_window.fullScreenKind;
  g_window.windowMode = windowed;
  g_window.fullScreenKind = kind;
  const bool exclusive = !DisplayInWindow();
  if (exclusive && g_display.ready &&
      RefuseUnservedFullScreen(CurrentScreenMode(), CurrentScreenMode()) == -1) {
    g_window.windowMode = oldWindowed;
    g_window.fullScreenKind = oldKind;
    return -1;
  }
  g_window.visibleStyle = 1;
  if (windowed != oldWindowed)
    WriteLog(windowed ? "ウインドウモードフラグが立てられました\n"
                      : "ウインドウモードフラグが倒されました\n");
  // Before the window exists the mode is only noted; the window is made in it later.
  if (g_window.mainWindow == nullptr) return 0;

  if (!wasExclusive && !exclusive) {
    ApplyWindowStyle();
    // Drawing on the front screen follows the screen to its new place; the window shows the
    // last frame there as soon as it is painted.
    if (g_drawState.drawTarget == SCREEN_FRONT) SetDrawTargetBody(SCREEN_FRONT);
    InvalidateRect(g_window.mainWindow, nullptr, FALSE);
    return 0;
  }

  g_window.changingMode = 1;
  g_window.displayChangeDone = 0;
  ApplyWindowStyle();
  const int result = ApplyScreenMode(-1, -1, -1, 1, -1);  // the current mode, rebuilt
  // The display's change notice ends the wait; a change that left the desktop's mode as it was
  // sends none, so the wait is bounded.
  const unsigned int start = GetTimeMs();
  while (ProcessMessageBody() == 0 && !g_window.displayChangeDone &&
         GetTimeMs() - start < kDisplayChangeWaitMs) {
  }
  g_window.changingMode = 0;
  return result;
}

}  // namespace

void NoteClientRect() { g_window.clientRect = MainWindowClientRect(); }

int RegisterMainWindowClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = g_window.module;
  windowClass.hIcon = LoadIconA(g_window.module, MAKEINTRESOURCEA(32512));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  windowClass.lpszClassName = kWindowClassWideName;
  return RegisterClassExW(&windowClass) ? 0 : -1;
}

int CreateMainWindow() {
  const RECT rect = WindowRectForMode();
  g_window.mainWindow =
      CreateWindowExW(ExStyleForMode(), kWindowClassWideName, g_window.title, StyleForMode(),
                      rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr,
                      nullptr, g_window.module, nullptr);
  if (!g_window.mainWindow) return -1;
  ShowWindow(g_window.mainWindow, SW_SHOW);
  UpdateWindow(g_window.mainWindow);
  return 0;
}

int ApplyWindowStyle() {
  HWND window = g_window.mainWindow;
  if (!window) return 0;
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  WriteLog(g_window.windowMode ? "ウインドウスタイルをウインドウモード用に変更します... "
                               : "ウインドウスタイルをフルスクリーンモード用に変更します... ");
  SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(ExStyleForMode()));
  SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(StyleForMode()));
  if (g_window.windowMode) {
    RECT rect = WindowRectForMode();
    SetWindowPos(window, BandForMode(), rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, 0);
    NoteClientRect();
    // A frame wider than the gap to the desktop's edge would push the client area off it.
    const int dx = g_window.clientRect.left < 0 ? -g_window.clientRect.left : 0;
    const int dy = g_window.clientRect.top < 0 ? -g_window.clientRect.top : 0;
    if (dx != 0 || dy != 0) {
      OffsetRect(&rect, dx, dy);
      OffsetRect(&g_window.clientRect, dx, dy);
      SetWindowPos(window, BandForMode(), rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, 0);
    }
    SetMouseCursorVisibleBody(1);
  } else {
    g_window.clientRect = WindowRectForMode();
    const RECT& area = g_window.clientRect;
    SetWindowPos(window, BandForMode(), area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOREDRAW);
    NoteScreenPlace();
    SetMouseCursorVisibleBody(0);
  }
  WriteLog("完了\n");
  SetActiveWindow(window);
  PostMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), 0);
  return 0;
}

int FitWindow() {
  HWND window = g_window.mainWindow;
  if (!window) return 0;
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  g_window.windowScale = WindowScaleOrOne();
  // A full-screen window has the size of its mode or of the desktop, never the scale's.
  if (!g_window.windowMode) return 0;
  const double scale = g_window.windowScale;
  const int clientWidth = static_cast<int>(width * scale);
  const int clientHeight = static_cast<int>(height * scale);
  RECT outer{};
  RECT client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  MoveWindow(window, outer.left, outer.top,
             outer.right - outer.left - client.right + clientWidth,
             outer.bottom - outer.top - client.bottom + clientHeight, TRUE);
  if (g_window.windowMode && !g_window.visibleStyle) {
    g_window.visibleStyle = 1;
    ApplyWindowStyle();
  }
  return 0;
}

int BringToForeground(HWND window, int topmost) {
  const DWORD foregroundThread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
  const DWORD ownThread = GetWindowThreadProcessId(window, nullptr);
  const bool attached = foregroundThread != 0 && foregroundThread != ownThread &&
                        AttachThreadInput(ownThread, foregroundThread, TRUE);
  DWORD timeout = 0;
  SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
  SetForegroundWindow(window);
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                        reinterpret_cast<void*>(static_cast<UINT_PTR>(timeout)), 0);
  if (attached) AttachThreadInput(ownThread, foregroundThread, FALSE);
  if (topmost == 1)
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOREDRAW);
  return 0;
}

int ChangeWindowModeBody(int windowed) {
  WriteLog("ChangeWindowMode実行 \n");
  windowed = windowed ? 1 : 0;
  if (windowed == g_window.windowMode) return 0;
  return ChangeArrangement(windowed, g_window.fullScreenKind);
}

int SetFullScreenKindBody(int kind) {
  if (kind != kFullScreenExclusive && kind != kFullScreenDesktop) return -1;
  if (kind == g_window.fullScreenKind) return 0;
  // In window mode the kind waits for the next change to full screen.
  if (g_window.windowMode) {
    g_window.fullScreenKind = kind;
    return 0;
  }
  return ChangeArrangement(0, kind);
}

int SetWindowTitleTextBody(const char* text) {
  if (text == nullptr) text = "";
  // A title too long for the record keeps the whole characters that fit.
  WideTextOf(TextInForce(text), g_window.title);
  if (g_window.mainWindow != nullptr) SetWindowTextW(g_window.mainWindow, g_window.title);
  return 0;
}

int SetWindowScaleBody(double scale) {
  if (!(scale > 0.0 && scale <= kWindowScaleMax)) return -1;  // NaN fails too
  g_window.windowScale = scale;
  if (g_window.mainWindow && g_window.windowMode) FitWindow();
  return 0;
}
