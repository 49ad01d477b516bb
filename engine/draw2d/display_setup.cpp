// The DirectDraw steps of bringing the display up, changing its mode and taking it down: the
// object and its clipper, the cooperative level and display mode with their fall-backs, the
// screen's pixel layout and the measurements, and the release and re-creation of the object for
// the graphics restore (system/graphics_restore.cpp). The sequence around them is
// system/screen_mode.cpp.
#include <cstdio>

#include "core/clock.h"
#include "core/fatal.h"
#include "core/log.h"
#include "core/system_hooks.h"
#include "core/system_info.h"
#include "core/window_state.h"
#include "draw2d/color_format_ddraw.h"
#include "draw2d/display.h"
#include "draw2d/display_internal.h"
#include "draw2d/display_rules.h"
#include "image/color_format.h"

namespace {

constexpr const char* kCooperativeLevelFailed =
    "DirectDrawの協調レベルの設定に失敗しました、ソフトを終了します";

void ReadDesktopSize(int* width, int* height) {
  *width = GetSystemMetrics(SM_CXSCREEN);
  *height = GetSystemMetrics(SM_CYSCREEN);
}

// Screen size and depth not set yet become 640 x 480 x 16.
void FillUnsetMode() {
  // Each value is filled in on its own, so a screen with a size but no depth keeps its size and
  // gets 16 bits.
  if (g_display.screenWidth == 0) g_display.screenWidth = 640;
  if (g_display.screenHeight == 0) g_display.screenHeight = 480;
  if (g_display.screenBitDepth == 0) g_display.screenBitDepth = 16;
}

DWORD CooperativeFlagsFor(int windowMode) {
  return windowMode ? DDSCL_NORMAL : DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;
}

// The mode's cooperative level: normal in a window, exclusive full screen otherwise, where the
// answers of a window that already holds that level count as success too.
bool SetCooperativeLevelFor(IDirectDraw7* directDraw, HWND window, int windowMode) {
  // The three extra codes are accepted for exclusive full screen only; in a window any failure
  // code is a refusal.
  const HRESULT result = directDraw->SetCooperativeLevel(window, CooperativeFlagsFor(windowMode));
  return SUCCEEDED(result) ||
         (!windowMode && (result == DDERR_EXCLUSIVEMODEALREADYSET ||
                          result == DDERR_HWNDALREADYSET || result == DDERR_HWNDSUBCLASSED));
}

// The same where a refusal ends the program. Returns the flags set.
DWORD SetCooperativeLevelOrStop(IDirectDraw7* directDraw, HWND window, int windowMode) {
  if (!SetCooperativeLevelFor(directDraw, window, windowMode)) FatalStop(kCooperativeLevelFailed);
  return CooperativeFlagsFor(windowMode);
}

// Counts one listed mode in the int that the context points to; DDENUMRET_OK lets the enumeration
// go on to the next.
HRESULT WINAPI CountMode(DDSURFACEDESC2*, void* count) {
  ++*static_cast<int*>(count);
  return DDENUMRET_OK;
}

// Whether the display lists a mode of this size and depth (any refresh rate).
bool DisplayListsMode(IDirectDraw7* directDraw, const ScreenMode& mode) {
  // The filled-in fields act as a filter: the enumeration calls back just for modes with this
  // width, height and RGB bit count. With flags 0, modes that differ only in refresh rate are not
  // told apart. A failed enumeration counts as not listed.
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<DWORD>(mode.width);
  desc.dwHeight = static_cast<DWORD>(mode.height);
  desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
  desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
  desc.ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(mode.depth);
  int count = 0;
  if (FAILED(directDraw->EnumDisplayModes(0, &desc, &count, CountMode))) return false;
  return count > 0;
}

// A rate of 0 leaves the refresh rate to the driver, which is why callers retry with 0 after a
// rate was refused.
int SetDisplayModeTrying(IDirectDraw7* directDraw, const ScreenMode& mode) {
  return SUCCEEDED(directDraw->SetDisplayMode(mode.width, mode.height, mode.depth, mode.rate, 0))
             ? 0
             : -1;
}

// Applies the recorded mode. The depth is written back only on success, because in a window it is
// the desktop's depth that comes out, not the one asked for.
int SetModeOfState(int desktopWidth, int desktopHeight) {
  int depth = 0;
  const int result = SetCooperativeAndDisplayMode(
      desktopWidth, desktopHeight, g_display.screenWidth, g_display.screenHeight,
      g_display.screenBitDepth, &depth, &g_display.cooperativeFlags, DisplayInWindow(),
      &g_display.fullScreenModeSet, g_display.window);
  if (result == 0) g_display.screenBitDepth = depth;
  return result;
}

}  // namespace

// False whenever the screen is not shown in a plain window, as its size then does not depend on
// the desktop's. A screen exactly as large as the desktop still fits.
bool ScreenPassesDesktop(int width, int height) {
  if (!g_window.windowMode || DesktopFullScreen()) return false;
  int desktopWidth = 0;
  int desktopHeight = 0;
  ReadDesktopSize(&desktopWidth, &desktopHeight);
  return width > desktopWidth || height > desktopHeight;
}

ScreenMode CurrentScreenMode() {
  return {g_display.screenWidth, g_display.screenHeight, g_display.screenBitDepth,
          g_display.refreshRate};
}

// Changes the record alone; the display itself keeps its mode until one of the mode-setting steps
// runs.
void RecordScreenMode(const ScreenMode& mode) {
  g_display.screenWidth = mode.width;
  g_display.screenHeight = mode.height;
  g_display.screenBitDepth = mode.depth;
  g_display.refreshRate = mode.rate;
}

// Expects the new mode to be recorded already and the DirectDraw object to exist; `old` is what
// the record returns to when the new mode is refused. The surfaces on the old object have to go
// first, through dropDependents, because they belong to it.
int RebuildDirectDrawObject(const ScreenMode& old, DirectDrawDependents dropDependents) {
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
  dropDependents();
  // Gives up the exclusive level while the object that holds it is still there.
  g_display.directDraw->SetCooperativeLevel(g_display.window, DDSCL_NORMAL);
  // A clipper made by the object goes with it: it is made again for the new one.
  ReleaseInterface(g_display.clipper);
  ReleaseInterface(g_display.directDraw);
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
  if (CreateDirectDrawObject(&g_display.directDraw) == -1)
    FatalStop("DirectDrawオブジェクトの作成に失敗しました");
  if (CreateClipper() == -1)
    FatalStop("DirectDrawClipperオブジェクトの作成時にエラーが発生しました");

  IDirectDraw7* directDraw = g_display.directDraw;
  // Cleared before any attempt, so that the early returns below do not leave the record saying the
  // display mode was changed.
  g_display.fullScreenModeSet = 0;
  if (DisplayInWindow()) {
    g_display.cooperativeFlags = SetCooperativeLevelOrStop(directDraw, g_display.window, 1);
    return 0;
  }

  // Exclusive full screen. The program is running: a display that takes no mode ends nothing,
  // the caller goes on in a window instead.
  WriteLog("画面解像度を変更します... ");
  if (!SetCooperativeLevelFor(directDraw, g_display.window, 0)) {
    RecordScreenMode(old);
    WriteLog("画面モードの変更に失敗しました\n");
    return kNoDisplayModeServed;
  }
  g_display.cooperativeFlags = CooperativeFlagsFor(0);
  int result = 0;
  // From a wanted 1024 x 768 x 32 at 75 Hz and an old 800 x 600 x 16, the tries are 1024 x 768 x
  // 32 at 75 Hz, the same at the driver's rate, 800 x 600 x 16 and then 640 x 480 x 16. The first
  // two give 0, the third -1 and the last -2.
  ScreenMode mode = CurrentScreenMode();
  if (SetDisplayModeTrying(directDraw, mode) == -1) {
    mode.rate = 0;
    if (SetDisplayModeTrying(directDraw, mode) == -1) {
      // The record changes before the fall-back is tried, so its size and depth already match if
      // the display takes it.
      RecordScreenMode(old);
      mode = {old.width, old.height, old.depth, 0};
      result = -1;
      if (SetDisplayModeTrying(directDraw, mode) == -1) {
        mode = {640, 480, 16, 0};
        RecordScreenMode(mode);
        result = -2;
        if (SetDisplayModeTrying(directDraw, mode) == -1) {
          RecordScreenMode(old);
          WriteLog("予期せぬ画面モード変更不能現象が起きました2\n");
          return kNoDisplayModeServed;
        }
      }
    }
  }
  // Reached only when one of the tries succeeded; the flag tells later steps that there is a
  // desktop mode to restore.
  g_display.fullScreenModeSet = 1;
  WriteLog("成功しました\n");
  return result;
}

// Asks the current object, so it can be called before a rebuild gives that object up. One listed
// mode out of the three is enough, since the rebuild falls back through them.
bool DisplayServesFullScreen(const ScreenMode& wanted, const ScreenMode& old) {
  if (!g_display.directDraw) return false;
  // The modes a rebuild tries, in its order; the refresh rate does not matter for the list.
  const ScreenMode tried[] = {wanted, old, {640, 480, 16, 0}};
  // 24-bit modes are passed over even when listed, because the blitters have no loops for that
  // depth.
  for (const ScreenMode& mode : tried)
    if (mode.depth != 24 && DisplayListsMode(g_display.directDraw, mode)) return true;
  return false;
}

int RefuseUnservedFullScreen(const ScreenMode& wanted, const ScreenMode& old) {
  if (DisplayServesFullScreen(wanted, old)) return 0;
  WriteLogFormat("ディスプレイは %d x %d %d bit の画面モードに対応していません", wanted.width,
                 wanted.height, wanted.depth);
  // WriteLog's own result is handed on as the failure value, so this relies on it returning -1.
  return WriteLog("画面モードの変更に失敗しました\n");
}

// Used after a rebuild returned kNoDisplayModeServed, when the object exists but may have no
// usable level. The flag is cleared even without an object; a refused normal level ends the
// program.
int GoOnInWindow() {
  g_display.fullScreenModeSet = 0;
  if (!g_display.directDraw) return -1;
  g_display.directDraw->RestoreDisplayMode();
  g_display.cooperativeFlags = SetCooperativeLevelOrStop(g_display.directDraw, g_display.window, 1);
  return 0;
}

// Tries the recorded mode, then `old`, then 640 x 480 x 16. A result of -1 or -2 still means that
// a mode was set, just not the one asked for; if the last is refused too, the program ends.
int SetFirstScreenMode(const ScreenMode& old) {
  if (!DisplayInWindow()) g_systemHooks.applyWindowStyle();
  // Read once, before any mode is set: after a change to full screen these metrics would give the
  // new mode's size instead of the desktop's.
  int desktopWidth = 0;
  int desktopHeight = 0;
  ReadDesktopSize(&desktopWidth, &desktopHeight);
  FillUnsetMode();
  const ScreenMode requested = CurrentScreenMode();
  if (SetModeOfState(desktopWidth, desktopHeight) == 0) return 0;

  int result = -1;
  RecordScreenMode(old);
  if (!DisplayInWindow()) g_systemHooks.applyWindowStyle();
  // The failed attempt has already ended with the driver's rate, so an old mode of the same size
  // and depth at rate 0 would only repeat it. An old mode with a rate of its own is still worth a
  // try.
  const bool sameAsOld = requested.width == old.width && requested.height == old.height &&
                         requested.depth == old.depth && old.rate == 0;
  if (!sameAsOld && SetModeOfState(desktopWidth, desktopHeight) == 0) return result;
  result = -2;
  RecordScreenMode({640, 480, 16, 0});
  if (!DisplayInWindow()) g_systemHooks.applyWindowStyle();
  if (SetModeOfState(desktopWidth, desktopHeight) == -1)
    FatalStop("予期せぬ画面モード変更不能現象が起きました\n");
  return result;
}

// `*out` is written only on success, and the caller then owns the reference. COM must be
// initialised on this thread beforehand.
int CreateDirectDrawObject(IDirectDraw7** out) {
  WriteLog("DirectDraw オブジェクトの取得を行います....  ");
  IDirectDraw7* directDraw = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DirectDraw7, nullptr,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IID_IDirectDraw7, reinterpret_cast<void**>(&directDraw))))
    return WriteLog("オブジェクトの取得に失敗しました\n");
  WriteLog("成功\n");
  WriteLog("引き続き初期化処理... ");
  // An object from CoCreateInstance has to be initialised before use; null selects the primary
  // display device.
  if (FAILED(directDraw->Initialize(nullptr))) {
    WriteLog("DirectDrawオブジェクトの初期化に失敗しました\n");
    directDraw->Release();
    return -1;
  }
  WriteLog("初期化に成功しました\n");

  WriteLog("ビデオカードの情報\n");
  LogIndent();
  DDDEVICEIDENTIFIER2 id{};
  // Holding down the Non-Convert key skips the driver query; the driver fields of g_systemInfo
  // then stay as they were. The bit 0x8000 means that the key is down at this moment.
  if ((GetAsyncKeyState(VK_NONCONVERT) & 0x8000) == 0 &&
      SUCCEEDED(directDraw->GetDeviceIdentifier(&id, 0))) {
    // The version is four 16-bit numbers packed into two halves: a high part of 0x00060002 is
    // logged as 6.2, followed by the two words of the low part.
    const DWORD high = static_cast<DWORD>(id.liDriverVersion.HighPart);
    const DWORD low = id.liDriverVersion.LowPart;
    WriteLogFormat("ビデオカードドライバ:%s バージョン:%u.%u.%u.%u ", id.szDriver,
                   static_cast<unsigned>(HIWORD(high)), static_cast<unsigned>(LOWORD(high)),
                   static_cast<unsigned>(HIWORD(low)), static_cast<unsigned>(LOWORD(low)));
    WriteLogFormat("ドライバ記述:%s ", id.szDescription);
    std::snprintf(g_systemInfo.videoDriver, sizeof g_systemInfo.videoDriver, "%s", id.szDriver);
    std::snprintf(g_systemInfo.videoDescription, sizeof g_systemInfo.videoDescription, "%s",
                  id.szDescription);
  }
  DDSCAPS2 caps{};
  caps.dwCaps = DDSCAPS_VIDEOMEMORY;
  DWORD total = 0;
  DWORD free = 0;
  // Both totals start at 0, so a failed query logs 0.00MB. The sizes are in bytes: 268435456 is
  // logged as 256.00MB.
  directDraw->GetAvailableVidMem(&caps, &total, &free);
  WriteLogFormat("ビデオメモリ総量:%.2fMB ビデオメモリ空き容量:%.2fMB", total / 1048576.0,
                 free / 1048576.0);
  g_systemInfo.videoMemoryFree = free;
  g_systemInfo.videoMemoryTotal = total;
  LogUnindent();
  *out = directDraw;
  return 0;
}

// The window is recorded first, because the clipper and the cooperative level are tied to it.
int OpenDirectDraw() {
  g_display.window = g_window.mainWindow;
  if (CreateDirectDrawObject(&g_display.directDraw) == -1)
    FatalStop("DirectDrawオブジェクトの作成に失敗しました");
  if (CreateClipper() == -1)
    FatalStop("DirectDrawClipperオブジェクトの作成時にエラーが発生しました");
  FillUnsetMode();
  return 0;
}

void WaitBeforeModeChange() {
  // A change 500 ms after the previous one sleeps 2060 - 500 = 1560 ms; one 2500 ms after it
  // sleeps 60 ms. The time is taken again after the sleep, so the next spacing counts from the end
  // of this wait.
  const std::uint32_t sleep = ModeChangeSleepMs(GetTimeMs(), g_display.lastModeChange);
  Sleep(sleep);
  g_display.lastModeChange = GetTimeMs();
  if (g_display.lastModeChange == 0) g_display.lastModeChange = 1;  // 0 means none yet
}

// The layout comes first, since reading it also sets the screen's real depth and the blitters'
// values that the rest builds on. The surfaces come last, and their result is the one returned.
int CreateScreenForMode() {
  ReadScreenColorFormat();
  if (DisplayInWindow()) g_systemHooks.applyWindowStyle();
  return CreateScreenSurfaces();
}

// Runs after CreateScreenForMode, because the copy test needs the primary and a work surface. The
// scan lines are taken as the height of the mode now on the display.
void MeasureDisplay() {
  MeasureCopySpeed();
  g_display.scanLines = GetSystemMetrics(SM_CYSCREEN);
  WriteLogFormat("スキャンラインの数:%d", g_display.scanLines);
  MeasureDisplayFrameTime();
}

// In a window the depth asked for is ignored and the desktop's is given out. `outDepth` is written
// only once a depth is accepted, while `outFlags` may already be set when the display mode is then
// refused. A refused cooperative level does not return: it ends the program.
int SetCooperativeAndDisplayMode(int desktopWidth, int desktopHeight, int width, int height,
                                 int depth, int* outDepth, DWORD* outFlags, int windowMode,
                                 int* fullScreenModeSet, HWND window) {
  WriteLogFormat("画面モードの変更処理を開始します %u x %u  %u bit ", static_cast<unsigned>(width),
                 static_cast<unsigned>(height), static_cast<unsigned>(depth));
  LogIndent();
  IDirectDraw7* directDraw = g_display.directDraw;
  if (windowMode) {
    WriteLog("ウインドウモードにします\n");
    // Full screen of the desktop kind stretches any screen into the desktop.
    if (!DesktopFullScreen() && (desktopWidth < width || desktopHeight < height))
      FatalStop("デスクトップ画面のサイズが足りません、ソフトを終了します");
    // The desktop's mode is restored only if the library had changed it, and this must come before
    // the depth is read below, which would otherwise be the full-screen mode's.
    if (*fullScreenModeSet) {
      WriteLog("フルスクリーンモードから抜けます\n");
      directDraw->RestoreDisplayMode();
      *fullScreenModeSet = 0;
    }
    HDC screen = GetDC(nullptr);
    // Planes times bits per pixel gives the depth: 1 x 32 = 32.
    const int desktopDepth = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    if (desktopDepth == 24) {
      // Each early return undoes the indent made at the top, or the rest of the log would stay
      // shifted.
      LogUnindent();
      return -1;
    }
    *outDepth = desktopDepth;
    *outFlags = SetCooperativeLevelOrStop(directDraw, window, 1);
  } else {
    if (depth == 24) {
      LogUnindent();
      return -1;
    }
    WriteLog("画面解像度を変更します... ");
    *outFlags = SetCooperativeLevelOrStop(directDraw, window, 0);
    // When the recorded rate is refused, it is dropped from the record before the retry, so later
    // mode changes start from the driver's default as well.
    if (SetDisplayModeTrying(directDraw, {width, height, depth, g_display.refreshRate}) == -1) {
      g_display.refreshRate = 0;
      if (SetDisplayModeTrying(directDraw, {width, height, depth, 0}) == -1) {
        WriteLog("画面モードの変更に失敗しました\n");
        LogUnindent();
        return -1;
      }
    }
    *outDepth = depth;
    *fullScreenModeSet = 1;
    WriteLog("成功しました\n");
  }
  LogUnindent();
  WriteLog("画面モードの変更は正常に終了しました \n");
  return 0;
}

int ReadScreenColorFormat() {
  DDSURFACEDESC2 mode{};
  mode.dwSize = sizeof mode;
  // Leaves before anything is written, so the previous layout and depth stay in force when the
  // mode cannot be read.
  if (!g_display.directDraw || FAILED(g_display.directDraw->GetDisplayMode(&mode))) return -1;
  g_display.screenPixelFormat = mode.ddpfPixelFormat;
  ColorFormatFromPixelFormat(&mode.ddpfPixelFormat, &g_screenColorFormat);
  WriteLog("カラー情報\n");
  LogIndent();
  WriteLogFormat("A:%08lx  B:%08lx  G:%08lx  B:%08lx", mode.ddpfPixelFormat.dwRGBAlphaBitMask,
                 mode.ddpfPixelFormat.dwRBitMask, mode.ddpfPixelFormat.dwGBitMask,
                 mode.ddpfPixelFormat.dwBBitMask);
  LogUnindent();
  // The depth the display reports replaces the one requested; in a window that is the desktop's.
  g_display.screenBitDepth = static_cast<int>(mode.ddpfPixelFormat.dwRGBBitCount);
  // An 8-bit screen's colours are the palette's: MakeColor picks the nearest entry.
  if (g_display.screenBitDepth == 8) UseDefaultPaletteColors();
  // Comes last because it derives the blitters' values from g_screenColorFormat, which must be
  // complete by then.
  ComputeBlitFormat(&g_screenColorFormat, &g_display.blitFormat);
  return 0;
}

// The surfaces and the clipper go before the object that made them.
int CloseDirectDraw() {
  ReleaseScreenSurfaces();
  ReleaseInterface(g_display.clipper);
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
  ReleaseInterface(g_display.directDraw);
  g_display.fullScreenModeSet = 0;
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
  return 0;
}

// May be called twice: without an object it just logs that and returns 0. The recorded size, depth
// and rate are left alone, as RecreateDirectDrawObject sets the display from them.
int ReleaseDirectDrawObject(DirectDrawDependents releaseDependents) {
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放します\n");
  if (!g_display.directDraw) {
    WriteLog("既に解放されています\n");
    return 0;
  }
  releaseDependents();
  // The desktop's mode is put back while the object still exists. Clearing the flag keeps a later
  // change to a window from restoring it a second time.
  if (!g_window.windowMode && g_display.fullScreenModeSet) {
    g_display.directDraw->SetCooperativeLevel(g_display.window, DDSCL_NORMAL);
    g_display.directDraw->RestoreDisplayMode();
    g_display.fullScreenModeSet = 0;
  }
  ReleaseInterface(g_display.palette);
  ReleaseInterface(g_display.clipper);
  ReleaseInterface(g_display.directDraw);
  WriteLog("ＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました\n");
  return 0;
}

// Does nothing while an object exists, so it has an effect only after a release.
int RecreateDirectDrawObject(DirectDrawDependents recreateDependents) {
  if (g_display.directDraw) return 0;
  if (CreateDirectDrawObject(&g_display.directDraw) == -1)
    FatalStop("DirectDraw オブジェクトの作成処理時にエラーが発生しました");
  int depth = 0;
  // The cooperative level has to be set before recreateDependents runs, as DirectDraw makes no
  // surfaces without one. The depth given out is dropped and the recorded one stays.
  SetCooperativeAndDisplayMode(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                               g_display.screenWidth, g_display.screenHeight,
                               g_display.screenBitDepth, &depth, &g_display.cooperativeFlags,
                               DisplayInWindow(), &g_display.fullScreenModeSet, g_display.window);
  recreateDependents();
  if (CreateClipper() == -1) FatalStop("クリッパーオブジェクトの作成失敗しました");
  return 0;
}
