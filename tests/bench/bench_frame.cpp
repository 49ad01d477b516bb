// The time of one frame of the viewer's kind on the DirectDraw path: a 640 x 480 graph, a
// 400 x 300 graph over it, and the present into a window. Prints figures; asserts nothing.
// Run it with cmake/wine-run.sh (PELTO_SCREEN_DEPTH=16 or 24 chooses the virtual screen).
#include <objbase.h>
#include <windows.h>

#include <cstdio>

#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw_state.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "graphics/flip.h"
#include "graphics/graph.h"
#include "main_window.h"
#include "pelto.h"
#include "system/screen_mode.h"
#include "test_window.h"

namespace {

double Now() {
  LARGE_INTEGER counter;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Milliseconds per frame over `frames` frames.
double TimeFrames(int background, int picture, int frames) {
  const double start = Now();
  for (int i = 0; i < frames; ++i) {
    PutGraphBody(0, 0, background, 0);
    PutGraphBody(120, 90, picture, 0);
    FlipScreenBody();
    PumpTestMessages();
  }
  return (Now() - start) / frames;
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  UseAsMainWindow(CreateTestWindow(640, 480));
  PumpTestMessages();
  if (InitDisplay() != 0) return 1;
  SetDrawTargetBody(SCREEN_BACK);
  const int background = CreateGraph(640, 480, 0, 0);
  const int picture = CreateGraph(400, 300, 0, 0);
  FillGraphColor(background, 40, 80, 120, 255);
  FillGraphColor(picture, 200, 150, 100, 255);
  std::printf("screen %d-bit, frame time %d ms, copies by %s\n", QueryScreenBitDepth(),
              g_display.frameTime, g_display.useBitBltForCopy ? "BitBlt" : "BltFast");

  SetWaitVerticalBlankBody(0);
  TimeFrames(background, picture, 20);
  std::printf("plain copies, no vertical-blank wait: %.2f ms per frame\n",
              TimeFrames(background, picture, 200));
  SetBrightnessBody(0xF0F0F0);  // every pixel through the software blitter
  std::printf("software blitter (brightness), no wait: %.2f ms per frame\n",
              TimeFrames(background, picture, 100));
  SetBrightnessBody(0xFFFFFF);
  SetBlendModeBody(BlendAlpha, 128);
  std::printf("software blitter (BlendAlpha 128), no wait: %.2f ms per frame\n",
              TimeFrames(background, picture, 100));
  SetBlendModeBody(BlendNone, 0);
  SetWaitVerticalBlankBody(1);
  std::printf("plain copies, waiting for the vertical blank: %.2f ms per frame\n",
              TimeFrames(background, picture, 60));
  EndDisplay();
  CoUninitialize();
  return 0;
}
