// Makes a test window the library's main window in window mode, as start-up would leave it:
// active, visible in the window-mode style, on a desktop of the display's size. Windows only.
#pragma once
#include <windows.h>

#include "core/window_state.h"

inline void UseAsMainWindow(HWND window) {
  g_window.mainWindow = window;
  g_window.active = 1;
  g_window.windowMode = 1;
  g_window.visibleStyle = 1;
  g_window.desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  g_window.desktopHeight = GetSystemMetrics(SM_CYSCREEN);
}
