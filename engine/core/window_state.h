// The engine core's window state: the main window, the mode settings, the quit flag and the
// keeper thread. The log, the clock and the tracker keep records of their own (log.h, clock.h,
// memory.h), so they survive the reset of this one at start-up.
#pragma once
#include <windows.h>

#include <atomic>

struct WindowState {
  HWND mainWindow;
  HINSTANCE module;    // GetModuleHandleA(NULL)
  int windowMode;      // 1 window mode, 0 full screen (the library's default)
  int fullScreenKind;  // kFullScreenExclusive (the default) or kFullScreenDesktop
  int visibleStyle;    // the mode was changed before the window existed, or the window was fitted
  wchar_t title[256];  // as SetWindowTitleText's text read in the encoding then in force
  int initialised;     // from a successful InitSystem until EndSystem
  int ending;          // while EndSystem runs
  DWORD mainThreadId;  // message pumping belongs to this thread
  int comInitialised;  // CoInitialize succeeded
  double windowScale;  // the client area is the screen size times this; not above 0 reads 1.0
  int noVerticalBlankWait;    // the program asked FlipScreen not to wait for the vertical blank
  int secondInstanceAllowed;  // start-up goes on beside another program of the library
  int runWhileInactive;       // the program goes on while its window is inactive

  // The desktop as start-up found it, and what the machine is.
  int desktopWidth, desktopHeight, desktopDepth;
  int osCode;            // 0 Win32s, 1 95, 2 98, 3 Me, 0x104 NT 3.51 ... 0x107 XP
  int directXVersion;    // 0x70000
  int codePageIndex;     // 2 on a Korean OEM code page, else 1 (the fonts' character set)

  // The window and its messages.
  int active;             // the application is active
  int closeRequested;     // the library has posted WM_CLOSE
  int destroyed;          // WM_DESTROY was seen
  int startupInProgress;  // from the window's creation until the start-up message processing ends
  int changingMode;       // ChangeWindowMode is rebuilding the display
  int displayChangeDone;  // WM_DISPLAYCHANGE arrived
  int restorePending;     // a full-screen program lost activation; its graphs must be restored
  RECT clientRect;        // the client area in screen coordinates
  int messageCount;       // messages dispatched by the current ProcessMessage body

  // In full screen of the desktop kind, the rectangle of the desktop the screen is stretched
  // into and the screen size it holds, noted when the window takes its style.
  RECT screenPlace;
  int placedWidth, placedHeight;

  // The mouse cursor: what the application asked for, and what is applied (1 shown).
  int cursorRequested;
  int cursorApplied;

  // Set once the main window is destroyed, a quit message was seen or the system is ending.
  // The keeper polls it as its stop signal.
  std::atomic<int> quit;

  HANDLE keeperThread;
  DWORD keeperThreadId;
  std::atomic<int> keeperEnded;   // the keeper's last act
  std::atomic<int> keeperPasses;  // ProcessMessage bodies the keeper has run
};

extern WindowState g_window;

// The two kinds of full screen: the display changed to the screen's own mode for the program
// alone, or a borderless window over the whole desktop at the desktop's mode, the screen
// stretched into it. The values are the public FULL_SCREEN_* names'.
constexpr int kFullScreenExclusive = 0;
constexpr int kFullScreenDesktop = 1;

// Full screen of the desktop kind.
inline bool DesktopFullScreen() {
  return !g_window.windowMode && g_window.fullScreenKind == kFullScreenDesktop;
}

// The display runs in a window at the desktop's own mode: window mode, or full screen of the
// desktop kind. Presents are then copies into the window, never flips, and no display mode is
// set.
inline bool DisplayInWindow() { return g_window.windowMode || DesktopFullScreen(); }

// The window scale in force: a value not above 0 reads as 1.0.
inline double WindowScaleOrOne() {
  return g_window.windowScale > 0.0 ? g_window.windowScale : 1.0;
}

// The main window's client area on the desktop; all zero without a main window.
inline RECT MainWindowClientRect() {
  RECT client{0, 0, 0, 0};
  if (!g_window.mainWindow) return client;
  GetClientRect(g_window.mainWindow, &client);
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  MapWindowPoints(g_window.mainWindow, nullptr, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

inline bool MainWindowHasMenu() {
  return g_window.mainWindow && GetMenu(g_window.mainWindow) != nullptr;
}
