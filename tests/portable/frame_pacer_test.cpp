// The target frame rate's timeline over a clock of the test's own, whose sleeps come back late
// the way a system timer's do.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/frame_pacer.h"

namespace {

// A clock that moves only when slept on: a sleep of n ms takes n ms and up to `oversleepUs`
// more, a yield `yieldUs`. It counts the time spent each way.
struct FakeClock {
  std::int64_t now = 5000000;
  std::int64_t oversleepUs = 0;
  std::int64_t yieldUs = 15;
  std::uint32_t seed = 12345;
  std::int64_t slept = 0;
  std::int64_t yielded = 0;

  std::int64_t Late() {
    seed = seed * 1103515245u + 12345u;
    return oversleepUs ? static_cast<std::int64_t>((seed >> 8) % (oversleepUs + 1)) : 0;
  }
  PaceClock Clock() {
    return PaceClock{this, [](void* c) { return static_cast<FakeClock*>(c)->now; },
                     [](void* c, unsigned int ms) {
                       FakeClock& clock = *static_cast<FakeClock*>(c);
                       const std::int64_t before = clock.now;
                       clock.now += ms == 0 ? clock.yieldUs : ms * 1000 + clock.Late();
                       (ms == 0 ? clock.yielded : clock.slept) += clock.now - before;
                     }};
  }
};

std::int64_t Due(std::int64_t origin, std::int64_t frame, int rate) {
  return origin + frame * 1000000 / rate;
}

// Ten thousand frames of varying work at each rate: every frame goes within a yield of its place
// on the timeline, so the last is as close to it as the first (no drift), and of each wait no more
// than the last moments are spent watching the clock.
TEST(FramePacerTest, FramesKeepToTheTimelineWithoutDriftAndTheWaitIsMostlySlept) {
  for (const int rate : {24, 30, 50, 59, 60, 75, 120, 144, kMaxTargetFrameRate}) {
    for (const std::int64_t oversleep : {0, 400, 1000}) {
      SCOPED_TRACE(::testing::Message()
                   << rate << " fps, sleeps up to " << oversleep << " us late");
      FakeClock fake;
      fake.oversleepUs = oversleep;
      FramePacer pacer{rate, 0, 0, 0};
      const PaceClock clock = fake.Clock();
      PaceFrame(&pacer, clock);
      const std::int64_t origin = fake.now;
      const std::int64_t step = 1000000 / rate;
      std::int64_t worstLate = 0;
      std::int64_t worstWatch = 0;
      for (std::int64_t frame = 1; frame <= 10000; ++frame) {
        fake.now += static_cast<std::int64_t>(fake.Late() % (step / 2 + 1));  // the frame's work
        const std::int64_t yieldedBefore = fake.yielded;
        PaceFrame(&pacer, clock);
        const std::int64_t late = fake.now - Due(origin, frame, rate);
        ASSERT_GE(late, 0) << frame;
        worstLate = std::max(worstLate, late);
        worstWatch = std::max(worstWatch, fake.yielded - yieldedBefore);
      }
      EXPECT_LE(worstLate, fake.yieldUs);
      EXPECT_LE(worstWatch, kPaceYieldUs + 1000 + fake.yieldUs);
      if (rate <= 144) {
        EXPECT_GT(fake.slept, 2 * fake.yielded);
      }
    }
  }
}

// A frame late by less than a step goes at once and the next is back on the timeline; one late
// by more starts the timeline again at itself, with no burst of frames after it.
TEST(FramePacerTest, ALateFrameGoesAtOnceAndAStallStartsTheTimelineAgain) {
  FakeClock fake;
  fake.yieldUs = 1;
  FramePacer pacer{50, 0, 0, 0};  // 20 ms steps
  const PaceClock clock = fake.Clock();
  PaceFrame(&pacer, clock);
  const std::int64_t origin = fake.now;
  PaceFrame(&pacer, clock);
  EXPECT_EQ(fake.now, origin + 20000);

  fake.now += 35000;  // due at 40 ms, ready at 55 ms
  PaceFrame(&pacer, clock);
  EXPECT_EQ(fake.now, origin + 55000);
  PaceFrame(&pacer, clock);
  EXPECT_EQ(fake.now, origin + 60000);

  fake.now += 100000;  // due at 80 ms, ready at 160 ms: four steps late
  const std::int64_t stalled = fake.now;
  PaceFrame(&pacer, clock);
  EXPECT_EQ(fake.now, stalled);
  for (int frame = 1; frame <= 3; ++frame) {
    PaceFrame(&pacer, clock);
    EXPECT_EQ(fake.now, stalled + frame * 20000);
  }
}

// Without a target nothing waits; a new target or a start begins the timeline at the next frame;
// targets outside 0 to the most are refused and change nothing.
TEST(FramePacerTest, NoTargetWaitsForNothingAndBadTargetsChangeNothing) {
  FakeClock fake;
  fake.yieldUs = 1;
  const PaceClock clock = fake.Clock();
  g_framePacer = FramePacer{};
  for (int i = 0; i < 5; ++i) PaceFrame(&g_framePacer, clock);
  EXPECT_EQ(fake.slept + fake.yielded, 0);

  ASSERT_EQ(SetTargetFrameRateBody(60), 0);
  PaceFrame(&g_framePacer, clock);
  const std::int64_t origin = fake.now;
  PaceFrame(&g_framePacer, clock);
  EXPECT_EQ(fake.now, Due(origin, 1, 60));
  for (const int bad : {-1, kMaxTargetFrameRate + 1, -2147483647 - 1}) {
    EXPECT_EQ(SetTargetFrameRateBody(bad), -1);
    EXPECT_EQ(g_framePacer.targetRate, 60);
    EXPECT_EQ(g_framePacer.started, 1);
  }
  ASSERT_EQ(SetTargetFrameRateBody(30), 0);
  fake.now += 5000;
  const std::int64_t restart = fake.now;
  PaceFrame(&g_framePacer, clock);
  EXPECT_EQ(fake.now, restart);
  PaceFrame(&g_framePacer, clock);
  EXPECT_EQ(fake.now, Due(restart, 1, 30));
  ASSERT_EQ(SetTargetFrameRateBody(0), 0);
  const std::int64_t before = fake.now;
  PaceFrame(&g_framePacer, clock);
  EXPECT_EQ(fake.now, before);
  g_framePacer = FramePacer{};
}

}  // namespace
