// Start-up and shut-down, and the settings the application makes before start-up.
#include <windows.h>

#include <cstring>

#include "bodies.h"
#include "keeper.h"
#include "log.h"
#include "memory.h"
#include "stream.h"
#include "system_info.h"
#include "window_state.h"

WindowState g_window;
SystemInfo g_systemInfo;

int InitSystemBody() {
  FillFileAccessFunctions();
  g_stream.fileAccess.getFolder(g_log.startFolder);
  ResetLogFile();
  // The window, input and display set-up are not built yet, so start-up cannot succeed: it
  // takes down what it did, as on any failure.
  EndSystemBody();
  return -1;
}

int EndSystemBody() {
  g_window.ending = 1;
  g_window.quit = 1;
  WaitKeeperThreadEnd();
  g_window.initialised = 0;
  if (g_log.startFolder[0] != '\0') g_stream.fileAccess.setFolder(g_log.startFolder);
  DumpTrackedMemory();
  return 0;
}

int ChangeWindowModeBody(int windowed) {
  WriteLog("ChangeWindowMode実行 \n");
  if (windowed == g_window.windowMode) return 0;
  g_window.visibleStyle = 1;
  g_window.windowMode = windowed;
  WriteLog(windowed ? "ウインドウモードフラグが立てられました\n"
                    : "ウインドウモードフラグが倒されました\n");
  // Before the window exists the mode is only noted; the window is made in it later.
  if (g_window.mainWindow == nullptr) return 0;
  return -1;  // rebuilding the display for the new mode comes with the display
}

int SetWindowTitleTextBody(const char* text) {
  if (g_window.mainWindow != nullptr) SetWindowTextA(g_window.mainWindow, text);
  std::strncpy(g_window.title, text, sizeof g_window.title - 1);
  g_window.title[sizeof g_window.title - 1] = '\0';
  return 0;
}
