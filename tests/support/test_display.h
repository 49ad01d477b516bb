// A DirectDraw object for tests that need real surfaces: the desktop's own mode at the normal
// cooperative level, with no window and no screen surfaces. Windows builds only.
#pragma once
#include <cstring>

#include "draw2d/color_format_ddraw.h"
#include "draw2d/display.h"
#include "image/color_format.h"

// Fills g_display (DirectDraw object, screen size, depth and pixel format) and
// g_screenColorFormat. Returns false when DirectDraw cannot be brought up.
inline bool OpenTestDisplay() {
  std::memset(&g_display, 0, sizeof g_display);
  IDirectDraw7* directDraw = nullptr;
  if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&directDraw), IID_IDirectDraw7,
                                nullptr)))
    return false;
  DDSURFACEDESC2 mode{};
  mode.dwSize = sizeof mode;
  if (FAILED(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL)) ||
      FAILED(directDraw->GetDisplayMode(&mode))) {
    directDraw->Release();
    return false;
  }
  g_display.directDraw = directDraw;
  g_display.notUse3D = 1;  // no screen surfaces for a device to render to
  g_display.screenWidth = static_cast<int>(mode.dwWidth);
  g_display.screenHeight = static_cast<int>(mode.dwHeight);
  g_display.screenBitDepth = static_cast<int>(mode.ddpfPixelFormat.dwRGBBitCount);
  g_display.screenPixelFormat = mode.ddpfPixelFormat;
  ColorFormatFromPixelFormat(&mode.ddpfPixelFormat, &g_screenColorFormat);
  return true;
}

inline void CloseTestDisplay() {
  if (g_display.directDraw) g_display.directDraw->Release();
  std::memset(&g_display, 0, sizeof g_display);
  std::memset(&g_screenColorFormat, 0, sizeof g_screenColorFormat);
}
