// The display's rules that need no platform: the measurements of a mode change over recorded
// values and a probe of the refresh, the throttle of mode changes, and the rectangle a present
// fills. Platform-free.
#pragma once
#include <cstdint>

#include "image/pixel_transfer.h"

// The display's refresh as the measurement sees it.
struct RefreshProbe {
  void* context;
  bool (*inVerticalBlank)(void* context);
  std::uint32_t (*scanLine)(void* context);
  std::uint32_t (*nowMs)(void* context);
};

constexpr int kFrameSamples = 4;
constexpr int kFrameSeries = 5;
// No poll of the refresh waits longer than this, so a display that never reports a change does
// not hold the mode change; a series with a poll cut off this way gives no frame time.
constexpr std::uint32_t kRefreshPollLimitMs = 250;

struct FrameTimeMeasure {
  int frameTime;               // ms per refresh, -1 when no series gave one
  int samples[kFrameSamples];  // the last series
  int series;                  // how many series were run
};

// The first pair of equal samples (i from 0, j from i + 1) gives the frame time; without one
// `current` is kept.
int FrameTimeFromSamples(const int (&samples)[kFrameSamples], int current);
// (2 x frame time - 4) / 3, truncated; -1 for an unknown frame time.
int VSyncLeadTimeFor(int frameTime);
// Three settling waits, then series of four samples until one gives a frame time, at most five.
FrameTimeMeasure MeasureFrameTime(const RefreshProbe& probe);

// 1: copies go through GDI BitBlt (also on a tie); 0: BltFast, which was strictly faster.
int ChooseBitBltForCopy(double bitBltUs, double bltFastUs);

// How long a mode change sleeps first: until 2060 ms after the previous one when that was less
// than 2000 ms ago, else 60 ms. lastChange 0 means none yet.
std::uint32_t ModeChangeSleepMs(std::uint32_t now, std::uint32_t lastChange);

// The client-area rectangle a present copies the screen into: the screen size times the window
// scale (not above 0 reads 1.0), each product cut toward zero, at the client's top-left.
PixelRect PresentRectangle(int clientLeft, int clientTop, int screenWidth, int screenHeight,
                           double windowScale);
