// Reading a DirectDraw surface's pixels back, in the screen's format. Windows builds only.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw2d/lock_hold.h"
#include "image/color_format.h"

// A surface's pixels in the screen format, read under one lock. Like every reading back in the
// library, the locks its software draws hold are let go first.
struct SurfacePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> values;
  std::uint32_t operator()(int x, int y) const { return values[y * width + x]; }
};

inline SurfacePixels ReadSurface(IDirectDrawSurface7* surface) {
  SurfacePixels pixels;
  ReleaseHeldLocks();
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return pixels;
  const int bytes = g_screenColorFormat.BytesPerPixel;
  const std::uint32_t mask = bytes < 4 ? (1u << (bytes * 8)) - 1 : ~0u;
  pixels.width = static_cast<int>(desc.dwWidth);
  pixels.height = static_cast<int>(desc.dwHeight);
  for (DWORD y = 0; y < desc.dwHeight; ++y)
    for (DWORD x = 0; x < desc.dwWidth; ++x) {
      std::uint32_t value = 0;
      std::memcpy(&value,
                  static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes,
                  static_cast<std::size_t>(bytes));
      pixels.values.push_back(value & mask);
    }
  surface->Unlock(nullptr);
  return pixels;
}

// Writes pixel(x, y) over a rectangle, in the screen format, under one lock.
template <typename Pixel>
bool FillSurfacePixels(IDirectDrawSurface7* surface, int left, int top, int right, int bottom,
                       Pixel pixel) {
  ReleaseHeldLocks();
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr))) return false;
  const int bytes = g_screenColorFormat.BytesPerPixel;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const std::uint32_t value = pixel(x, y);
      std::memcpy(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes, &value,
                  static_cast<std::size_t>(bytes));
    }
  surface->Unlock(nullptr);
  return true;
}

// One pixel in the screen format, under a lock of that pixel alone; false when the lock fails.
inline bool ReadSurfacePixel(IDirectDrawSurface7* surface, int x, int y, std::uint32_t* value) {
  ReleaseHeldLocks();
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  RECT pixel{x, y, x + 1, y + 1};
  if (FAILED(surface->Lock(&pixel, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return false;
  *value = 0;
  std::memcpy(value, desc.lpSurface, static_cast<std::size_t>(g_screenColorFormat.BytesPerPixel));
  surface->Unlock(&pixel);
  return true;
}

// Largest difference of one channel between two screen pixels, in 8-bit units.
inline int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int ar, ag, ab, br, bg, bb;
  SplitColor(a, &ar, &ag, &ab);
  SplitColor(b, &br, &bg, &bb);
  return std::max({std::abs(ar - br), std::abs(ag - bg), std::abs(ab - bb)});
}

inline bool WriteSurfacePixel(IDirectDrawSurface7* surface, int x, int y, std::uint32_t value) {
  return FillSurfacePixels(surface, x, y, x + 1, y + 1, [&](int, int) { return value; });
}
