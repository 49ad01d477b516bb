// The DirectDraw side of the display: the DirectDraw object, the screen surfaces and the screen's
// size and depth. Windows builds only.
//
// The display set-up that fills this record comes later; until then the fields hold what a test
// or a caller puts there, and the sizes read as 640 x 480 x 16 while unset.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

struct DisplayState {
  IDirectDraw7* directDraw;  // null while the display is not set up
  IDirectDrawClipper* clipper;
  IDirectDrawPalette* palette;
  std::int32_t screenWidth;     // 0: unset, reads as 640
  std::int32_t screenHeight;    // 0: unset, reads as 480
  std::int32_t screenBitDepth;  // 0: unset, reads as 16
  DDPIXELFORMAT screenPixelFormat;
  IDirectDrawSurface7* primary;
  IDirectDrawSurface7* back;
  IDirectDrawSurface7* workSurface1;
  IDirectDrawSurface7* workSurface2;
  int useBitBltForCopy;
  int systemMemoryScreen;  // primary and back kept in system memory
};

extern DisplayState g_display;

// Either pointer may be null. Returns 0.
int QueryScreenSize(int* width, int* height);
int QueryScreenBitDepth();
