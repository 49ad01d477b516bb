/*
 * Times the display's refresh by polling the callbacks of a RefreshProbe, and works out the copy
 * method, mode-change delay and present rectangle from plain numbers. MeasureFrameTime builds each
 * sample from two bounded waits, and FrameTimeFromSamples accepts a time once two samples agree.
 * Nothing is kept between calls, so results depend only on the arguments and the probe.
 */
#include "draw2d/display_rules.h"

namespace {

// Polls until the condition holds (true) or the poll has run for kRefreshPollLimitMs (false).
template <typename Condition>
bool PollUntil(const RefreshProbe& probe, Condition condition) {
  const std::uint32_t start = probe.nowMs(probe.context);
  while (!condition()) {
    // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps.
    if (probe.nowMs(probe.context) - start >= kRefreshPollLimitMs) return false;
  }
  return true;
}

bool WaitForWrapOrBlank(const RefreshProbe& probe) {
  // A line smaller than the first one read means a new refresh began, which catches a blank that
  // passed between two polls.
  const std::uint32_t first = probe.scanLine(probe.context);
  return PollUntil(probe, [&] {
    return probe.scanLine(probe.context) < first || probe.inVerticalBlank(probe.context);
  });
}

bool WaitForBlankEnd(const RefreshProbe& probe) {
  return PollUntil(probe, [&] { return !probe.inVerticalBlank(probe.context); });
}

}  // namespace

int FrameTimeFromSamples(const int (&samples)[kFrameSamples], int current) {
  // Samples {16, 17, 17, 16} give 16: index 0 is compared with all later ones before index 1.
  for (int i = 0; i < kFrameSamples - 1; ++i)
    for (int j = i + 1; j < kFrameSamples; ++j)
      if (samples[i] == samples[j]) return samples[i];
  return current;
}

int VSyncLeadTimeFor(int frameTime) { return frameTime == -1 ? -1 : (2 * frameTime - 4) / 3; }

FrameTimeMeasure MeasureFrameTime(const RefreshProbe& probe) {
  for (int i = 0; i < 3; ++i) {
    WaitForWrapOrBlank(probe);
    WaitForBlankEnd(probe);
  }
  WaitForWrapOrBlank(probe);

  FrameTimeMeasure measure{-1, {}, 0};
  while (measure.series < kFrameSeries) {
    ++measure.series;
    bool timedOut = false;
    for (int& sample : measure.samples) {
      const std::uint32_t start = probe.nowMs(probe.context);
      // The |= does not short-circuit, so the second wait runs even after the first timed out.
      timedOut |= !WaitForBlankEnd(probe);
      timedOut |= !WaitForWrapOrBlank(probe);
      sample = static_cast<int>(probe.nowMs(probe.context) - start);
    }
    // Samples cut off by the poll limit measure the limit, not the display.
    if (!timedOut) measure.frameTime = FrameTimeFromSamples(measure.samples, measure.frameTime);
    if (measure.frameTime != -1) break;
  }
  return measure;
}

int ChooseBitBltForCopy(double bitBltUs, double bltFastUs) { return bitBltUs > bltFastUs ? 0 : 1; }

std::uint32_t ModeChangeSleepMs(std::uint32_t now, std::uint32_t lastChange) {
  // With lastChange 1000 and now 1500 the sleep is 2060 - 500 = 1560 ms.
  if (lastChange != 0 && now - lastChange < 2000) return 2060 - (now - lastChange);
  return 60;
}

PixelRect PresentRectangle(int clientLeft, int clientTop, int screenWidth, int screenHeight,
                           double windowScale) {
  const double scale = windowScale > 0 ? windowScale : 1.0;
  return PixelRect{clientLeft, clientTop, clientLeft + static_cast<int>(screenWidth * scale),
                   clientTop + static_cast<int>(screenHeight * scale)};
}
