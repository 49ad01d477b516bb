// The present's wait for the vertical blank over displays of the test's own: one like Wine's,
// whose blocking wait returns at once and whose blank is a short stretch of each refresh; one
// whose wait blocks; one that says "in blank" for most of each refresh; one whose status never
// changes. Whatever the display says, no two presents go into one refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "draw2d/present_wait.h"

namespace {

struct FakeDisplay {
  std::int64_t now = 1000;
  std::int64_t periodUs = 16667;
  std::int64_t blankUs = 420;  // the blank is the end of each refresh
  int visibleLines = 768;
  bool blocks = false;  // the platform's wait blocks until a blank begins
  bool stuckInBlank = false;
  std::int64_t oversleepUs = 0;
  std::uint32_t seed = 99;
  std::int64_t watched = 0;  // time spent yielding

  std::uint32_t Next() { return seed = seed * 1103515245u + 12345u; }
  std::int64_t Phase() const { return now % periodUs; }
  bool InBlank() const { return stuckInBlank || Phase() >= periodUs - blankUs; }
  std::uint32_t Line() const {
    if (InBlank()) return 0;  // as Wine reports it
    return static_cast<std::uint32_t>(Phase() * visibleLines / (periodUs - blankUs));
  }
  std::int64_t Refresh(std::int64_t at) const { return (at + blankUs) / periodUs; }

  BlankWaitProbe Probe() {
    return BlankWaitProbe{this,
                          [](void* c) { return static_cast<FakeDisplay*>(c)->InBlank(); },
                          [](void* c) { return static_cast<FakeDisplay*>(c)->Line(); },
                          [](void* c) {
                            FakeDisplay& d = *static_cast<FakeDisplay*>(c);
                            d.now += 2;  // every look takes a little time
                            return d.now;
                          },
                          [](void* c, unsigned int ms) {
                            FakeDisplay& d = *static_cast<FakeDisplay*>(c);
                            if (ms == 0) {
                              d.now += 20;
                              d.watched += 20;
                            } else {
                              d.now +=
                                  ms * 1000 + (d.oversleepUs ? d.Next() % (d.oversleepUs + 1) : 0);
                            }
                          },
                          [](void* c) {
                            FakeDisplay& d = *static_cast<FakeDisplay*>(c);
                            if (!d.blocks || d.InBlank()) return;
                            d.now += d.periodUs - d.blankUs - d.Phase();
                          }};
  }
};

struct PresentRun {
  int presents;
  int refreshesUsed;
  int doubled;  // presents in a refresh that already had one
  std::int64_t watchedPerPresent;
};

// Presents `count` frames, each after work of up to `workUs`, waiting before each.
PresentRun Present(FakeDisplay& d, const BlankWaitTiming& timing, int count, std::int64_t workUs) {
  const BlankWaitProbe probe = d.Probe();
  std::int64_t lastWait = d.now;
  std::vector<std::int64_t> refreshes;
  for (int i = 0; i < count; ++i) {
    d.now += workUs ? static_cast<std::int64_t>(d.Next() % (workUs + 1)) : 0;
    WaitForPresentBlank(probe, timing, &lastWait);
    refreshes.push_back(d.Refresh(d.now));
  }
  PresentRun run{count, 0, 0, d.watched / count};
  for (std::size_t i = 0; i < refreshes.size(); ++i) {
    if (i > 0 && refreshes[i] == refreshes[i - 1]) ++run.doubled;
    if (i == 0 || refreshes[i] != refreshes[i - 1]) ++run.refreshesUsed;
  }
  return run;
}

constexpr BlankWaitTiming kSixtyHertz{16, 9, 768, 60};

// Wine's display: the blocking wait returns at once, the blank is 0.42 ms of each refresh. The
// presents take one refresh each (the old wait let one through every lead time, about 95 a
// second), and of each wait only the last few milliseconds watch the display.
TEST(PresentWaitTest, AWaitThatReturnsAtOncePresentsOncePerRefresh) {
  for (const std::int64_t oversleep : {0, 500, 1000}) {
    SCOPED_TRACE(oversleep);
    FakeDisplay d;
    d.oversleepUs = oversleep;
    const PresentRun run = Present(d, kSixtyHertz, 600, 4000);
    EXPECT_EQ(run.doubled, 0);
    const double seconds = (d.now - 1000) / 1e6;
    EXPECT_NEAR(run.presents / seconds, 60.0, 0.5);
    EXPECT_LE(run.watchedPerPresent, kBlankWatchUs + 1000);
  }
}

// A wait that blocks until the blank begins serves every refresh, as the platform means it to.
TEST(PresentWaitTest, AWaitThatBlocksServesEveryRefresh) {
  FakeDisplay d;
  d.blocks = true;
  d.blankUs = 1000;
  const PresentRun run = Present(d, kSixtyHertz, 600, 6000);
  EXPECT_EQ(run.doubled, 0);
  EXPECT_GE(run.refreshesUsed, 598);
}

// A display that says "in blank" for 60 % of each refresh, with frames that are sometimes late:
// a late frame that finds a new blank goes at once, and no refresh takes two presents.
TEST(PresentWaitTest, ALongReportedBlankStillTakesOnePresentPerRefresh) {
  FakeDisplay d;
  d.blankUs = 10000;
  d.oversleepUs = 800;
  const PresentRun run = Present(d, kSixtyHertz, 600, 22000);
  EXPECT_EQ(run.doubled, 0);
  EXPECT_EQ(run.refreshesUsed, 600);
}

// A status that never changes cannot be measured (the frame time is unknown): the presents keep a
// refresh of the display mode apart by the clock; with the status stuck and the frame time known,
// the wait ends at its limit, a refresh after its first look.
TEST(PresentWaitTest, AStatusThatNeverChangesIsPacedByTheClock) {
  for (const int rate : {60, 50, 0}) {
    SCOPED_TRACE(rate);
    FakeDisplay d;
    d.stuckInBlank = true;
    d.periodUs = 1000000 / (rate ? rate : kAssumedRefreshRate);
    const PresentRun run = Present(d, BlankWaitTiming{-1, -1, 768, rate}, 300, 3000);
    EXPECT_EQ(run.doubled, 0);
    EXPECT_GE(run.refreshesUsed, 295);
  }
  FakeDisplay d;
  d.stuckInBlank = true;
  const PresentRun run = Present(d, kSixtyHertz, 300, 3000);
  EXPECT_EQ(run.doubled, 0);
}

}  // namespace
