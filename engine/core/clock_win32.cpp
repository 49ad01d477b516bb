/*
 * Supplies the Windows clock sources to ChooseClockFrom and reads time from the one it selected.
 * EndTimerResolution pairs with the raise made during ChooseClock.
 */
#include <windows.h>
#include <mmsystem.h>

#include "clock.h"
#include "system_hooks.h"

namespace {

std::int64_t QueryFrequency() {
  LARGE_INTEGER frequency;
  return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

unsigned int RaiseTimerResolution() {
  TIMECAPS caps{};
  timeGetDevCaps(&caps, sizeof caps);
  // Kept until the system ends (EndTimerResolution).
  timeBeginPeriod(caps.wPeriodMin);
  return caps.wPeriodMin;
}

std::int64_t ReadCounter() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

}  // namespace

unsigned int GetTimeMs() { return timeGetTime(); }

std::int64_t GetTimeUs() {
  // The flag is set only with a nonzero frequency, so the division is defined; before the choice
  // it is 0 and the timer serves.
  if (g_clock.usePerformanceCounter)
    return CounterToMicroseconds(ReadCounter(), g_clock.performanceFrequency);
  // Widened first, since a 32-bit product would wrap after about 71 minutes.
  return static_cast<std::int64_t>(timeGetTime()) * 1000;
}

int ChooseClock() {
  return ChooseClockFrom({QueryFrequency, RaiseTimerResolution, ReadCounter, GetTimeMs,
                          g_systemHooks.processMessages});
}

void EndTimerResolution() {
  // A start-up that failed before the clock was chosen raised nothing.
  if (g_clock.timerPeriod == 0) return;
  timeEndPeriod(g_clock.timerPeriod);
  // Zero makes a repeated call return early.
  g_clock.timerPeriod = 0;
}
