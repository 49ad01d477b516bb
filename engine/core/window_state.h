// The engine core's window state: the main window, the mode settings, the quit flag and the
// keeper thread. The log, the clock and the tracker keep records of their own (log.h, clock.h,
// memory.h), so they survive the reset of this one at start-up.
#pragma once
#include <windows.h>

#include <atomic>

struct WindowState {
  HWND mainWindow;
  int windowMode;    // 1 window mode, 0 full screen (the library's default)
  int visibleStyle;  // the mode was changed before the window existed
  char title[256];
  int initialised;     // from a successful InitSystem until EndSystem
  int ending;          // while EndSystem runs
  DWORD mainThreadId;  // message pumping belongs to this thread
  double windowScale;  // the client area is the screen size times this; not above 0 reads 1.0

  // Set once the main window is destroyed, a quit message was seen or the system is ending.
  // The keeper polls it as its stop signal.
  std::atomic<int> quit;

  HANDLE keeperThread;
  DWORD keeperThreadId;
  std::atomic<int> keeperEnded;   // the keeper's last act
  std::atomic<int> keeperPasses;  // ProcessMessage bodies the keeper has run
};

extern WindowState g_window;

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
