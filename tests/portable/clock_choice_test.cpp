#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "clock.h"
#include "log_fixture.h"

namespace {

// Stand-in clock sources: each read advances a source only when its step says so.
struct FakeClocks {
  std::int64_t frequency = 10000000;
  std::int64_t counter = 0;
  unsigned int ms = 0;
  int counterStep = 0;  // added to the counter on every read
  int msStep = 0;       // added to the ms clock on every read
  int pumpsLeft = -1;   // pumps before a quit (-1: never)
  int pumps = 0;
};
FakeClocks g_fake;

ClockSources FakeSources() {
  return {
      [] { return g_fake.frequency; },
      []() -> unsigned int { return 1; },
      [] { return g_fake.counter += g_fake.counterStep; },
      [] { return g_fake.ms += g_fake.msStep; },
      [] {
        ++g_fake.pumps;
        if (g_fake.pumpsLeft == 0) return -1;
        if (g_fake.pumpsLeft > 0) --g_fake.pumpsLeft;
        return 0;
      },
  };
}

class ClockChoiceTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    g_fake = FakeClocks{};
  }
};

TEST_F(ClockChoiceTest, StillCounterLosesToTheMultimediaTimerAfterSixtyChanges) {
  g_fake.msStep = 1;
  ChooseClockFrom(FakeSources());
  EXPECT_EQ(g_clock.usePerformanceCounter, 0);
  EXPECT_EQ(g_fake.pumps, 61);  // one before the race and one after each of 60 changes
  const auto lines = ReadLogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "T:タイマーの精度を検査します");
  EXPECT_EQ(lines[1],
            "T:精度結果 更新回数 マルチメディアタイマー：60  パフォーマンスカウンター：0");
  EXPECT_EQ(lines[2], "T:マルチメディアタイマーを使用します タイマー分解能 : 1.00 ms ");
}

TEST_F(ClockChoiceTest, TieKeepsThePerformanceCounter) {
  g_fake.msStep = 1;
  g_fake.counterStep = 1;
  ChooseClockFrom(FakeSources());
  EXPECT_EQ(g_clock.usePerformanceCounter, 1);
  const auto lines = ReadLogLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1],
            "T:精度結果 更新回数 マルチメディアタイマー：60  パフォーマンスカウンター：60");
  EXPECT_EQ(lines[2], "T:パフォーマンスカウンターを使用します タイマー分解能 : 10000.000000 KHz ");
}

TEST_F(ClockChoiceTest, QuitDuringTheRaceEndsItAndTheCountsSoFarDecide) {
  g_fake.msStep = 1;
  g_fake.pumpsLeft = 5;
  ChooseClockFrom(FakeSources());
  EXPECT_EQ(g_clock.usePerformanceCounter, 0);
  EXPECT_EQ(ReadLogLines()[1],
            "T:精度結果 更新回数 マルチメディアタイマー：5  パフォーマンスカウンター：0");
}

TEST_F(ClockChoiceTest, WithoutACounterThereIsNoRace) {
  g_fake.frequency = 0;
  ChooseClockFrom(FakeSources());
  EXPECT_EQ(g_clock.usePerformanceCounter, 0);
  EXPECT_EQ(g_clock.timerPeriod, 1u);
  EXPECT_EQ(g_fake.pumps, 0);
  EXPECT_EQ(ReadLogBytes(), "");
}

TEST(CounterToMicroseconds, CutsTowardZeroAndDoesNotOverflow) {
  EXPECT_EQ(CounterToMicroseconds(15, 10), 1500000);
  EXPECT_EQ(CounterToMicroseconds(1, 3), 333333);
  EXPECT_EQ(CounterToMicroseconds(2, 3), 666666);
  // A counter at 10 MHz after about 29000 years of uptime.
  const std::int64_t big = std::numeric_limits<std::int64_t>::max() / 1000;
  EXPECT_EQ(CounterToMicroseconds(big, 10000000), big / 10);
}

}  // namespace
