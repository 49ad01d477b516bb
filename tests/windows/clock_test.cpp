/*
 * Checks which time source is picked, what is logged about the choice, and the units each source
 * gives. The tests write to the shared g_clock, so the fixture copies it when it is constructed
 * and puts it back before the log fixture is torn down.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "clock.h"
#include "log_fixture.h"

namespace {

class ClockTest : public LogFileTest {
 protected:
  void TearDown() override {
    g_clock = saved_;
    LogFileTest::TearDown();
  }
  ClockState saved_ = g_clock;
};

TEST_F(ClockTest, RealSourcesPickTheFinerOneAndLogTheRace) {
  ChooseClock();
  EXPECT_GT(g_clock.performanceFrequency, 0);
  EXPECT_GE(g_clock.timerPeriod, 1u);
  const auto lines = ReadLogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "T:タイマーの精度を検査します");
  EXPECT_EQ(lines[1].rfind("T:精度結果 更新回数 マルチメディアタイマー：", 0), 0u);
  const char* expected = g_clock.usePerformanceCounter
                             ? "T:パフォーマンスカウンターを使用します タイマー分解能 : "
                             : "T:マルチメディアタイマーを使用します タイマー分解能 : ";
  EXPECT_EQ(lines[2].rfind(expected, 0), 0u) << lines[2];
}

TEST_F(ClockTest, MicrosecondsFollowTheChosenSource) {
  g_clock.usePerformanceCounter = 0;
  for (int i = 0; i < 5; ++i) {
    // On the multimedia timer the time is whole milliseconds scaled up, so 12 ms reads as 12000
    // and the remainder is 0.
    EXPECT_EQ(GetTimeUs() % 1000, 0);
    Sleep(1);
  }

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // This test does not call ChooseClock, so it fills in the frequency itself before it turns the
  // counter on.
  g_clock.performanceFrequency = frequency.QuadPart;
  g_clock.usePerformanceCounter = 1;
  const std::int64_t before = GetTimeUs();
  const unsigned int msBefore = GetTimeMs();
  Sleep(50);
  const std::int64_t elapsedUs = GetTimeUs() - before;
  const unsigned int elapsedMs = GetTimeMs() - msBefore;
  // Both clocks saw the same stretch of time; allow for their different resolutions.
  EXPECT_NEAR(static_cast<double>(elapsedUs) / 1000.0, static_cast<double>(elapsedMs), 3.0);
}

}  // namespace
