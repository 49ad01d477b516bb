// Start-up and shut-down of the whole library, with the window's share of each: the second-
// instance check, the window, the clock choice and the keeper thread.
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <winnls32.h>

#include <cstring>
#include <new>

#include "core/clock.h"
#include "core/log.h"
#include "core/random.h"
#include "core/stream.h"
#include "core/system_hooks.h"
#include "core/system_info.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "graphics/draw_target.h"
#include "graphics/font.h"
#include "graphics/font_files.h"
#include "graphics/graph.h"
#include "graphics/graph_restore.h"
#include "input/input.h"
#include "network/network.h"
#include "pelto.h"
#include "sound/sound.h"
#include "system/keeper.h"
#include "system/message_pump.h"
#include "system/screen_mode.h"
#include "system/system.h"
#include "system/window.h"

void ReportSystemInfo();

namespace {

constexpr unsigned int kStartupPumpMs = 200;

int ScreenDeviceDepth() {
  HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ReleaseDC(nullptr, screen);
  return depth;
}

int InitCom() {
  if (g_window.comInitialised) return -1;
  WriteLog("ＣＯＭの初期化... ");
  if (FAILED(CoInitialize(nullptr))) return WriteLog("ＣＯＭの初期化に失敗しました\n");
  WriteLog("成功しました\n");
  g_window.comInitialised = 1;
  return 0;
}

// Clears the window state, keeping what the application set before start-up and what start-up
// has learnt of the machine so far.
void ResetWindowState() {
  const int windowMode = g_window.windowMode;
  const int fullScreenKind = g_window.fullScreenKind;
  const int visibleStyle = g_window.visibleStyle;
  const double windowScale = g_window.windowScale;
  const int noVerticalBlankWait = g_window.noVerticalBlankWait;
  const int secondInstanceAllowed = g_window.secondInstanceAllowed;
  const int runWhileInactive = g_window.runWhileInactive;
  const int comInitialised = g_window.comInitialised;
  const int osCode = g_window.osCode;
  const int directXVersion = g_window.directXVersion;
  const int cursorRequested = g_window.cursorRequested;
  wchar_t title[sizeof g_window.title / sizeof g_window.title[0]];
  std::memcpy(title, g_window.title, sizeof title);

  g_window.~WindowState();
  new (&g_window) WindowState{};

  g_window.windowMode = windowMode;
  g_window.fullScreenKind = fullScreenKind;
  g_window.visibleStyle = visibleStyle;
  g_window.windowScale = windowScale;
  g_window.noVerticalBlankWait = noVerticalBlankWait;
  g_window.secondInstanceAllowed = secondInstanceAllowed;
  g_window.runWhileInactive = runWhileInactive;
  g_window.comInitialised = comInitialised;
  g_window.osCode = osCode;
  g_window.directXVersion = directXVersion;
  g_window.cursorRequested = cursorRequested;
  std::memcpy(g_window.title, title, sizeof title);
  g_log.indent = 0;
  g_log.midLine = 0;
}

// The identity of an executable file: the volume and the file's index on it, so that two paths
// to one file (a short name, another case, a link) are found the same.
struct FileIdentity {
  DWORD volume = 0, indexHigh = 0, indexLow = 0;
};

bool IdentityOfFile(const wchar_t* path, FileIdentity* identity) {
  HANDLE file = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  const BOOL read = GetFileInformationByHandle(file, &information);
  CloseHandle(file);
  if (!read) return false;
  *identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
               information.nFileIndexLow};
  return true;
}

// Whether the process runs this program's own executable file. Where the other process or its
// file cannot be looked at, it counts as a copy of this program, as every Pelto program did.
bool RunsThisProgram(DWORD process) {
  wchar_t own[MAX_PATH * 4];
  const DWORD ownLength = GetModuleFileNameW(nullptr, own, MAX_PATH * 4);
  if (ownLength == 0 || ownLength >= MAX_PATH * 4) return true;
  HANDLE other = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (other == nullptr) return true;
  wchar_t theirs[MAX_PATH * 4];
  DWORD theirLength = MAX_PATH * 4;
  const BOOL named = QueryFullProcessImageNameW(other, 0, theirs, &theirLength);
  CloseHandle(other);
  if (!named) return true;
  if (lstrcmpiW(own, theirs) == 0) return true;
  FileIdentity ownFile, theirFile;
  if (!IdentityOfFile(own, &ownFile) || !IdentityOfFile(theirs, &theirFile)) return false;
  return ownFile.volume == theirFile.volume && ownFile.indexHigh == theirFile.indexHigh &&
         ownFile.indexLow == theirFile.indexLow;
}

// Whether a main window of the library's class belongs to another copy of this program. This
// process's own (a second InitSystem without EndSystem) does not count, nor does another Pelto
// program.
bool AnotherInstanceRuns() {
  HWND window = nullptr;
  while ((window = FindWindowExA(nullptr, window, kWindowClassName, nullptr)) != nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() && RunsThisProgram(process)) return true;
  }
  return false;
}

int InitWindow() {
  ResetWindowState();
  g_window.module = GetModuleHandleA(nullptr);
  g_window.mainThreadId = GetCurrentThreadId();

  // InitSystemBody has looked already; this finds one that started since.
  WriteLog("ソフトの２重起動検査... ");
  if (!g_window.secondInstanceAllowed && AnotherInstanceRuns()) {
    WriteLog("２重起動されています、ソフトを終了します\n");
    ExitProcess(0);
  }
  WriteLog("２重起動はされていませんでした\n");

  MEMORYSTATUS memory{};
  memory.dwLength = sizeof memory;
  GlobalMemoryStatus(&memory);
  WriteLogFormat("メモリ総量:%.2fMB  空きメモリ領域:%.2fMB ",
                 static_cast<double>(memory.dwTotalPhys) / 1048576.0,
                 static_cast<double>(memory.dwAvailPhys) / 1048576.0);
  g_systemInfo.memoryTotal = static_cast<std::uint32_t>(memory.dwTotalPhys);
  g_systemInfo.memoryFree = static_cast<std::uint32_t>(memory.dwAvailPhys);

  g_window.desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  g_window.desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  g_window.desktopDepth = ScreenDeviceDepth();
  // The program keeps its normal priority; the line is the log's usual record of this step.
  WriteLog("ソフトの実行優先レベルを上げました\n");

  g_window.startupInProgress = 1;
  WriteLog("ウインドウクラスを登録します... ");
  if (RegisterMainWindowClass() == -1) return WriteLog("ウインドウクラスの登録に失敗しました\n");
  WriteLog("登録に成功しました\n");

  if (g_window.title[0] == L'\0') lstrcpyW(g_window.title, L"Pelto");
  WriteLog(g_window.windowMode ? "ウインドウモード起動用のウインドウを作成します\n"
                               : "フルスクリーンモード用のウインドウを作成します\n");
  if (CreateMainWindow() == -1) {
    // EndWindow has no window to end: the class goes here, or every later start would fail to
    // register it.
    UnregisterClassA(kWindowClassName, g_window.module);
    return WriteLog("ウインドウの作成に失敗しました\n");
  }

  g_window.closeRequested = 0;
  g_window.destroyed = 0;
  g_window.active = 1;
  if (!g_window.windowMode) {
    WriteLog("カーソルを不可視にしました\n");
    SetCursor(nullptr);
  }
  WriteLog("ＩＭＥを無効にしました\n");
  WINNLSEnableIME(g_window.mainWindow, FALSE);
  if (g_window.windowMode) NoteClientRect();
  g_window.codePageIndex = GetOEMCP() == 949 ? 2 : 1;
  SetMouseCursorVisibleBody(g_window.windowMode ? 1 : 0);
  g_window.ending = 0;

  ChooseClock();
  SeedRandom(timeGetTime());

  BringWindowToTop(g_window.mainWindow);
  const unsigned int start = timeGetTime();
  while (timeGetTime() - start < kStartupPumpMs) ProcessMessageBody();
  FitWindow();
  g_window.startupInProgress = 0;

  StartKeeperThread();
  return 0;
}

int EndWindow() {
  HWND window = g_window.mainWindow;
  if (!window) return 0;
  SetMouseCursorVisibleBody(1);
  if (!g_window.closeRequested) {
    g_window.closeRequested = 1;
    PostMessageA(window, WM_CLOSE, 0, 0);
  }
  // The window procedure destroys the window and sets the quit flag.
  while (ProcessMessageBody() == 0 && IsWindow(window)) {
  }
  UnregisterClassA(kWindowClassName, g_window.module);
  g_window.quit = 1;
  WaitKeeperThreadEnd();
  g_window.mainWindow = nullptr;
  return 0;
}

}  // namespace

void InstallSystemHooks() {
  g_systemHooks =
      SystemHooks{WaitWhileInactive, ProcessMessageBody, ApplyWindowStyle, EndSystemBody};
}

int InitSystemBody() {
  InstallSystemHooks();
  const int notUse3D = g_display.notUse3D;

  // A second instance leaves before it touches anything, the log above all: started in the
  // running one's folder, resetting the log would empty the running one's.
  if (!g_window.secondInstanceAllowed && AnotherInstanceRuns()) ExitProcess(0);

  FillFileAccessFunctions();
  g_stream.fileAccess.getFolder(g_log.startFolder);
  ResetLogFile();

  g_window.desktopDepth = ScreenDeviceDepth();
  if ((DisplayInWindow() && g_window.desktopDepth == 24) || QueryScreenBitDepth() == 24)
    return WriteLog("Peltoは２４ビットカラーモードに対応していません\n");

  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  g_clock.performanceFrequency = frequency.QuadPart;
  g_clock.usePerformanceCounter = frequency.QuadPart != 0;
  ReportSystemInfo();

  FillStreamFunctions();
  SetGraphRestoreCallback(nullptr);

  if (InitCom() == -1 || InitWindow() == -1) {
    EndSystemBody();
    return -1;
  }
  ClearHttpRequests();
  if (InitInput() == -1) {
    EndSystemBody();
    return -1;
  }
  InitSound();
  if (InitDisplay() < 0) {
    EndSystemBody();
    return -1;
  }
  InitCharBuffer();
  g_window.initialised = 1;
  SetWaitVerticalBlankBody(g_window.noVerticalBlankWait ? 0 : 1);
  if (!g_window.windowMode) BringToForeground(g_window.mainWindow, 1);
  SetupOnScreenLog();
  // The Direct3D device is made over screen surfaces in video memory.
  if (!notUse3D && !g_graphSystem.drawing3D) SetUseVideoMemoryScreenBody(1);

  SetDrawTargetBody(SCREEN_BACK);
  SetDrawTargetBody(SCREEN_FRONT);
  // One pass through the graph-target path before the application draws.
  const int warmUp = CreateGraphDefault(256, 256);
  SetDrawTargetBody(warmUp);
  SetDrawTargetBody(SCREEN_FRONT);
  RemoveGraph(warmUp, 0);
  return 0;
}

int EndSystemBody() {
  g_window.ending = 1;
  EndOnScreenLog();
  DeleteAllHttpRequests();
  EndNetWork();
  StopMusicAndMidi();
  EndDisplay();
  RemoveLoadedFonts();
  EndInput();
  EndSound();
  EndWindow();
  EndTimerResolution();
  if (g_window.comInitialised) {
    CoUninitialize();
    WriteLog("ＣＯＭを終了... 完了\n");
    g_window.comInitialised = 0;
  }
  g_window.initialised = 0;
  // The last drain. With the window gone it finds no messages and only reports the quit flag,
  // so it runs once.
  ProcessMessageBody();
  return FinishShutDown();
}

int SetSecondInstanceAllowedBody(int flag) {
  g_window.secondInstanceAllowed = flag ? 1 : 0;
  return 0;
}
