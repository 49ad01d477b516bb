/*
 * Polls the performance counter and the millisecond timer side by side and settles the microsecond
 * clock on the one whose reading changes more often. The outcome stays in g_clock.
 */
#include "clock.h"
#include "log.h"

ClockState g_clock;

std::int64_t CounterToMicroseconds(std::int64_t counts, std::int64_t frequency) {
  // Whole seconds and the remainder are scaled separately, so the full count is not multiplied by
  // 1000000: 25 counts at 10 per second give 2000000 + 500000.
  return counts / frequency * 1000000 + counts % frequency * 1000000 / frequency;
}

int ChooseClockFrom(const ClockSources& sources) {
  g_clock.performanceFrequency = sources.queryFrequency();
  g_clock.usePerformanceCounter = g_clock.performanceFrequency != 0;
  g_clock.timerPeriod = sources.smallestPeriod();
  if (!g_clock.usePerformanceCounter) return 0;

  WriteLog("タイマーの精度を検査します\n");
  // Race the two sources: the one that changes more often while polling is the finer one.
  unsigned int lastMs = sources.readMs();
  std::int64_t lastCounter = sources.readCounter();
  int m = 0, p = 0;
  int pumped = sources.pumpMessages();
  // Ends at 60 changes of either source or once the pump returns nonzero; the counts so far still
  // decide.
  while (pumped == 0 && m < 60 && p < 60) {
    const std::int64_t counter = sources.readCounter();
    if (counter != lastCounter) {
      ++p;
      lastCounter = counter;
    }
    const unsigned int ms = sources.readMs();
    if (ms != lastMs) {
      ++m;
      lastMs = ms;
    }
    pumped = sources.pumpMessages();
  }
  WriteLogFormat("精度結果 更新回数 マルチメディアタイマー：%d  パフォーマンスカウンター：%d", m,
                 p);
  // A tie, even 0 to 0, keeps the performance counter.
  if (m > p) {
    WriteLogFormat("マルチメディアタイマーを使用します タイマー分解能 : %d.00 ms ",
                   static_cast<int>(g_clock.timerPeriod));
    g_clock.usePerformanceCounter = 0;
  } else {
    WriteLogFormat("パフォーマンスカウンターを使用します タイマー分解能 : %lf KHz ",
                   static_cast<double>(g_clock.performanceFrequency) * 0.001);
  }
  return 0;
}
