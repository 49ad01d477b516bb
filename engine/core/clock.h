// The two clocks: milliseconds for time stamps, time-outs and pacing; microseconds for short
// measurements, read from the performance counter or the multimedia timer, whichever ChooseClock
// found to move in finer steps.
#pragma once
#include <cstdint>

struct ClockState {
  int usePerformanceCounter;
  std::int64_t performanceFrequency;  // counts per second
  unsigned int timerPeriod;           // the multimedia timer's smallest period, ms, while raised
};

extern ClockState g_clock;

unsigned int GetTimeMs();
std::int64_t GetTimeUs();

// Raises the multimedia timer's resolution and picks the microsecond clock's source.
int ChooseClock();
// Ends the raise of the timer's resolution that ChooseClock made, once; the period reads 0 after.
void EndTimerResolution();

// The platform's clock sources, so the choice can be made against stand-ins.
struct ClockSources {
  std::int64_t (*queryFrequency)();  // 0 when there is no performance counter
  unsigned int (*smallestPeriod)();  // also raises the timer to it
  std::int64_t (*readCounter)();
  unsigned int (*readMs)();
  int (*pumpMessages)();  // the body of ProcessMessage
};

int ChooseClockFrom(const ClockSources& sources);

// Converts a performance-counter reading to microseconds, cut toward zero, without overflowing
// for large readings.
std::int64_t CounterToMicroseconds(std::int64_t counts, std::int64_t frequency);
