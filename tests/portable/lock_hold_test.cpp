// The held surface locks over a stand-in for the platform's lock and unlock: a surface is locked
// once however many draws use it, locked again for writing after a read-only hold, unlocked once
// when the holds are let go, and a surface that cannot be locked (lost) is held by nobody.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "draw2d/lock_hold.h"

namespace {

// Surfaces 0..9; a lost one refuses its lock. Each lock and unlock is written down in order as
// "L3w" (surface 3 locked for writing), "L3r", "U3".
struct StandIn {
  std::uint8_t pixels[10][4] = {};
  bool lost[10] = {};
  bool locked[10] = {};
  std::string calls;
};
StandIn* g_standIn = nullptr;

int Index(void* surface) { return static_cast<int>(static_cast<std::uint8_t(*)[4]>(surface) - g_standIn->pixels); }

bool StandInLock(void* surface, bool write, std::uint8_t** pixels, std::ptrdiff_t* pitch) {
  const int i = Index(surface);
  if (g_standIn->lost[i] || g_standIn->locked[i]) return false;
  g_standIn->locked[i] = true;
  g_standIn->calls += "L" + std::to_string(i) + (write ? "w" : "r");
  *pixels = g_standIn->pixels[i];
  *pitch = 4;
  return true;
}

void StandInUnlock(void* surface) {
  const int i = Index(surface);
  g_standIn->locked[i] = false;
  g_standIn->calls += "U" + std::to_string(i);
}

constexpr SurfaceLockOps kStandInOps{StandInLock, StandInUnlock};

class LockHoldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_standIn = &standIn_;
    before_ = SurfaceLockOpsInUse();
    SetSurfaceLockOps(&kStandInOps);
  }
  void TearDown() override {
    SetSurfaceLockOps(before_);
    g_standIn = nullptr;
  }
  void* Surface(int i) { return standIn_.pixels[i]; }
  bool Hold(int i, bool write) {
    HeldLock held{};
    const bool ok = HoldSurfaceLock(Surface(i), write, &held);
    if (ok) {
      EXPECT_EQ(held.surface, Surface(i));
      EXPECT_EQ(held.pixels, standIn_.pixels[i]);
      EXPECT_EQ(held.pitch, 4);
    }
    return ok;
  }
  StandIn standIn_;
  const SurfaceLockOps* before_ = nullptr;
};

// One step: hold surface `surface` (or, with surface -1, let every hold go), what it returns, and
// the platform calls made so far.
struct Step {
  int surface;
  bool write;
  bool held;
  const char* calls;
  int count;
};

TEST_F(LockHoldTest, EachSurfaceIsLockedOnceUntilTheHoldsAreLetGo) {
  const Step steps[] = {
      {0, true, true, "L0w", 1},                  // the target
      {1, false, true, "L0wL1r", 2},              // a source
      {0, true, true, "L0wL1r", 2},               // the next sprite: no platform call
      {1, false, true, "L0wL1r", 2},
      {0, false, true, "L0wL1r", 2},              // a write hold serves a read
      {1, true, true, "L0wL1rU1L1w", 2},          // a read hold asked for writing: locked again
      {-1, false, true, "L0wL1rU1L1wU0U1", 0},    // let go, oldest first
      {-1, false, true, "L0wL1rU1L1wU0U1", 0},    // nothing more to let go
      {0, true, true, "L0wL1rU1L1wU0U1L0w", 1},   // held again from the start
  };
  for (const Step& s : steps) {
    if (s.surface == -1)
      ReleaseHeldLocks();
    else
      EXPECT_EQ(Hold(s.surface, s.write), s.held) << s.calls;
    EXPECT_EQ(standIn_.calls, s.calls);
    EXPECT_EQ(HeldLockCount(), s.count) << s.calls;
  }
  ReleaseHeldLocks();
}

TEST_F(LockHoldTest, ALostSurfaceIsHeldByNobodyAndTheOthersStayHeld) {
  ASSERT_TRUE(Hold(0, true));
  standIn_.lost[1] = true;
  EXPECT_FALSE(Hold(1, false));
  EXPECT_FALSE(SurfaceLockHeld(Surface(1)));
  EXPECT_TRUE(SurfaceLockHeld(Surface(0)));
  // Lost while held: the unlock is made (the platform's failure changes nothing), the hold goes,
  // and the next draw sees the loss in its own lock.
  standIn_.lost[0] = true;
  ReleaseHeldLocks();
  EXPECT_EQ(HeldLockCount(), 0);
  EXPECT_FALSE(standIn_.locked[0]);
  EXPECT_FALSE(Hold(0, true));
  standIn_.lost[0] = false;
  EXPECT_TRUE(Hold(0, true));
  EXPECT_EQ(standIn_.calls, "L0wU0L0w");
  ReleaseHeldLocks();
}

TEST_F(LockHoldTest, AFullTableLetsEveryHoldGoAndStartsAgain) {
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(Hold(i, i == 0));
  EXPECT_EQ(HeldLockCount(), 8);
  ASSERT_TRUE(Hold(8, false));
  EXPECT_EQ(HeldLockCount(), 1);
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(standIn_.locked[i]) << i;
  EXPECT_TRUE(standIn_.locked[8]);
  // Changing the operations lets the holds go through the ones that took them.
  SetSurfaceLockOps(before_);
  EXPECT_EQ(HeldLockCount(), 0);
  EXPECT_FALSE(standIn_.locked[8]);
  SetSurfaceLockOps(&kStandInOps);
}

}  // namespace
