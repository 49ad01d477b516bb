// Brings the display up over a window, draws a frame on the back screen and presents it, then
// writes the frame as it lies in the back surface to a PPM file (each channel widened to 8 bits)
// and the client area's place on the desktop to standard output, and waits for the file "done"
// before it ends. flip_screenshot.sh compares a screenshot of the window with the file.
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/clock.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw_state.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "graphics/flip.h"
#include "graphics/graph.h"
#include "image/color_format.h"
#include "main_window.h"
#include "pelto.h"
#include "system/screen_mode.h"
#include "test_window.h"

namespace {

// Bands of colour, boxes blended over them and a graph drawn with an alpha channel.
void DrawFrame() {
  for (int i = 0; i < 8; ++i)
    PutBoxBody(i * 80, 0, i * 80 + 80, 480,
               MakeColorBody(i & 1 ? 255 : 30, i & 2 ? 200 : 10, i & 4 ? 160 : 90), 1);
  SetBlendModeBody(BlendAlpha, 128);
  PutBoxBody(40, 40, 600, 120, MakeColorBody(250, 250, 250), 1);
  SetBlendModeBody(BlendAdd, 200);
  PutBoxBody(40, 160, 600, 240, MakeColorBody(0, 90, 200), 1);
  SetBlendModeBody(BlendSub, 255);
  PutBoxBody(40, 280, 600, 360, MakeColorBody(60, 120, 30), 1);
  SetBlendModeBody(BlendNone, 0);
  for (int i = 0; i < 40; ++i)
    PutBoxBody(100 + i * 10, 400, 105 + i * 10, 460, MakeColorBody(i * 6, 255 - i * 6, 128), 0);
}

int Widen(std::uint32_t value, int bits) {
  const int max = (1 << bits) - 1;
  return static_cast<int>((value * 255 + max / 2) / max);
}

bool WriteBackSurface(const char* path) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (FAILED(g_display.back->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
    return false;
  const ColorFormat& f = g_screenColorFormat;
  std::vector<unsigned char> rgb;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      std::uint32_t p = 0;
      std::memcpy(
          &p, static_cast<unsigned char*>(desc.lpSurface) + y * desc.lPitch + x * f.BytesPerPixel,
          f.BytesPerPixel);
      rgb.push_back(static_cast<unsigned char>(Widen((p & f.RedBitMask) >> f.RedShift, f.RedBits)));
      rgb.push_back(
          static_cast<unsigned char>(Widen((p & f.GreenBitMask) >> f.GreenShift, f.GreenBits)));
      rgb.push_back(
          static_cast<unsigned char>(Widen((p & f.BlueBitMask) >> f.BlueShift, f.BlueBits)));
    }
  g_display.back->Unlock(nullptr);
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  std::fprintf(file, "P6\n640 480\n255\n");
  std::fwrite(rgb.data(), 1, rgb.size(), file);
  std::fclose(file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: flip_probe OUT.ppm\n");
    return 2;
  }
  CoInitialize(nullptr);
  HWND window = CreateTestWindow(640, 480);
  PumpTestMessages();
  UseAsMainWindow(window);
  if (InitDisplay() != 0 || SetDrawTargetBody(SCREEN_BACK) != 0) return 1;
  DrawFrame();
  if (FlipScreenBody() != 0 || !WriteBackSurface(argv[1])) return 1;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  std::printf("READY %ld %ld %d\n", origin.x, origin.y, QueryScreenBitDepth());
  std::fflush(stdout);
  for (int i = 0; i < 600 && GetFileAttributesA("done") == INVALID_FILE_ATTRIBUTES; ++i) {
    PumpTestMessages();
    FlipScreenBody();  // keep the window showing the frame
    Sleep(50);
  }
  EndDisplay();
  DestroyWindow(window);
  CoUninitialize();
  return 0;
}
