// The DirectDraw side of the display: the DirectDraw object, the cooperative level and display
// mode, the four screen surfaces, the clipper, the 8-bit palette and the screen's pixel layout,
// with the two measurements taken at every mode change (copy speed, frame time) and the present
// bookkeeping of the flip. The display's start, mode changes and end, which also stop and start
// the graph system, Direct3D and the fonts around these steps, are system/screen_mode.h; the
// restore after lost surfaces is system/graphics_restore.h. Windows builds only; everything runs
// under the library lock.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

#include "draw2d/blitter.h"

struct DisplayState {
  IDirectDraw7* directDraw;  // null while the display is not set up
  IDirectDrawClipper* clipper;
  IDirectDrawPalette* palette;  // 8-bit modes only
  std::int32_t screenWidth;     // 0: unset, reads as 640
  std::int32_t screenHeight;    // 0: unset, reads as 480
  std::int32_t screenBitDepth;  // 0: unset, reads as 16; after a mode change the mode's own
  std::int32_t refreshRate;     // 0: the driver's default
  DDPIXELFORMAT screenPixelFormat;
  // The software blitters' values for the screen layout, its ScreenFormatIndex among them.
  BlitFormat blitFormat;
  DWORD cooperativeFlags;
  int fullScreenModeSet;  // the library changed the display mode
  IDirectDrawSurface7* primary;
  IDirectDrawSurface7* back;
  IDirectDrawSurface7* workSurface1;  // screen-sized, system memory: destination read copies
  IDirectDrawSurface7* workSurface2;  // screen-sized, system memory: source copies
  int useBitBltForCopy;  // GDI BitBlt was not slower than BltFast at the last mode change
  int waitVerticalBlank;
  int notUse3D;            // SetUse3DDrawing(0) before start-up
  int systemMemoryScreen;  // primary and back kept in system memory
  int ready;               // from the end of InitDisplay to EndDisplay
  int overlayFormatIndex;  // -1, or the first overlay format the card makes in video memory
  DDCAPS driverCaps;       // copy of the driver's caps, read by the overlay probe
  int haveDriverCaps;
  HWND window;                   // for the cooperative level and the clipper
  std::int32_t frameTime;        // ms per refresh, -1 when unknown
  std::int32_t vsyncLeadTime;    // ms slept before blocking on the vertical blank, -1 unknown
  std::int32_t modeRefreshRate;  // refreshes a second as the display mode gives it, 0 when not
  std::int32_t scanLines;
  std::uint32_t lastModeChange;  // ms; 0 = none yet
  std::uint64_t presentCount;    // since the last mode change
  std::uint32_t lastPresentTime;
  std::uint32_t lastPresentScanLine;
  std::int64_t lastLeadWaitUs;  // the end of the last wait of a copying present, µs clock
};

extern DisplayState g_display;

// Either pointer may be null. Returns 0.
int QueryScreenSize(int* width, int* height);
int QueryScreenBitDepth();
// The screen is 8-bit and paletted: no blending, no smoothing, copies only.
bool ScreenIs8Bit();
// The screens presented since the last mode change.
std::uint64_t GetPresentCountBody();

// The largest screen side SetScreenMode takes (pelto.h says it): four surfaces of the screen's
// size are made for a mode, and in a window the screen must also fit the desktop.
constexpr int kScreenSideMax = 4096;

// A screen of this size would not fit the desktop in window mode (the desktop kind of full screen
// stretches any screen into it).
bool ScreenPassesDesktop(int width, int height);

// A screen mode as the display record keeps it.
struct ScreenMode {
  int width, height, depth, rate;
};
ScreenMode CurrentScreenMode();
void RecordScreenMode(const ScreenMode& mode);

// A step of the caller's that lets go of, or makes again, what lives on the DirectDraw object
// outside the display (the 2D surfaces' DirectDraw surfaces), run at its place in the object's
// release or re-creation.
using DirectDrawDependents = int (*)();

// The DirectDraw steps of the display's start, mode changes and end, in the order the sequence
// runs them. A failure the program cannot go on from ends it.
// The DirectDraw object and its clipper for the main window; an unset size or depth is filled in.
int OpenDirectDraw();
// Mode changes close together are spaced out; the time of this one is kept.
void WaitBeforeModeChange();
// The mode recorded, on a display that is up: the old object goes (dropDependents first, after
// the opening log line), a new one comes at the mode's cooperative level and, in exclusive full
// screen, the display mode falls back to the old mode (-1), then to 640 x 480 x 16 (-2). 0 when
// it was set; kNoDisplayModeServed, the old mode recorded and logged, when the exclusive level or
// every mode was refused (the caller goes on in a window: GoOnInWindow).
constexpr int kNoDisplayModeServed = -3;
int RebuildDirectDrawObject(const ScreenMode& old, DirectDrawDependents dropDependents);
// Whether the display lists a mode that a change to exclusive full screen at `wanted` would
// take: the mode itself, the old one or 640 x 480 x 16, the fall-backs of the rebuild.
bool DisplayServesFullScreen(const ScreenMode& wanted, const ScreenMode& old);
// 0 when it does; else -1 with the log's lines that say so.
int RefuseUnservedFullScreen(const ScreenMode& wanted, const ScreenMode& old);
// The desktop's own mode and the normal cooperative level, after a rebuild that no mode served.
int GoOnInWindow();
// The first mode of the object OpenDirectDraw made, with the same fall-backs and results.
int SetFirstScreenMode(const ScreenMode& old);
// The screen of the mode just set: its pixel layout read, the window fitted in window mode, the
// screen surfaces made. -1 while running when a surface could not be made (none is kept); at
// start-up that ends the program.
int CreateScreenForMode();
// Copy speed, scan lines and frame time of the mode just set.
void MeasureDisplay();
// Looks for an overlay format the card keeps in video memory.
void ProbeOverlay();
// The screen surfaces, the clipper and the DirectDraw object released.
int CloseDirectDraw();
int ReadScreenColorFormat();
int SetCooperativeAndDisplayMode(int desktopWidth, int desktopHeight, int width, int height,
                                 int depth, int* outDepth, DWORD* outFlags, int windowMode,
                                 int* fullScreenModeSet, HWND window);

// Screen surfaces, palette and the DirectDraw object, also used by the graphics restore.
int CreateScreenSurfaces();
int ReleaseScreenSurfaces();
int RestoreScreenSurfaces();
int SetupPalette();
int ResetPalette();
int ReleaseScreenPalette();
// The object released (releaseDependents first) and made again at the current mode
// (recreateDependents before the new clipper).
int ReleaseDirectDrawObject(DirectDrawDependents releaseDependents);
int RecreateDirectDrawObject(DirectDrawDependents recreateDependents);
int CreateClipper();

// Accessors and settings.
IDirectDraw7* GetDirectDraw();
// Copies the driver caps; -1 when the probe has not read them.
int GetDriverCaps(DDCAPS* caps);
int GetFullScreenModeSet();
// The overlay format found, when the screen is at least 640 x 400; else null.
const DDPIXELFORMAT* GetOverlayPixelFormat();
int SetWaitVerticalBlankBody(int flag);
int SetUse3DDrawingBody(int flag);
