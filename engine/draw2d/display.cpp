// The display record, its accessors and the settings that take effect at the next mode change
// (SetUseVideoMemoryScreen, which changes the mode at once, is system/screen_mode.cpp).
#include "draw2d/display.h"

DisplayState g_display;

int QueryScreenSize(int* width, int* height) {
  if (width) *width = g_display.screenWidth ? g_display.screenWidth : 640;
  if (height) *height = g_display.screenHeight ? g_display.screenHeight : 480;
  return 0;
}

int QueryScreenBitDepth() { return g_display.screenBitDepth ? g_display.screenBitDepth : 16; }

bool ScreenIs8Bit() { return QueryScreenBitDepth() == 8; }

std::uint64_t GetPresentCountBody() { return g_display.presentCount; }

IDirectDraw7* GetDirectDraw() { return g_display.directDraw; }

int GetDriverCaps(DDCAPS* caps) {
  if (!g_display.haveDriverCaps) return -1;
  *caps = g_display.driverCaps;
  return 0;
}

int GetFullScreenModeSet() { return g_display.fullScreenModeSet; }

int SetWaitVerticalBlankBody(int flag) {
  g_display.waitVerticalBlank = flag;
  return 0;
}

int SetUse3DDrawingBody(int flag) {
  if (g_display.ready) return -1;  // taken into account only before the display is up
  g_display.notUse3D = !flag;
  return 0;
}
