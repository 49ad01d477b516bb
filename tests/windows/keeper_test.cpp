#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "keeper.h"
#include "lock.h"
#include "log_fixture.h"
#include "wait_for.h"
#include "window_state.h"

namespace {

class KeeperTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    g_window.quit = 0;
    g_window.keeperPasses = 0;
    ASSERT_EQ(StartKeeperThread(), 0);
  }
  void TearDown() override {
    g_window.quit = 1;
    WaitKeeperThreadEnd();
    g_window.quit = 0;
    LogFileTest::TearDown();
  }
};

TEST_F(KeeperTest, KeepsRunningBetweenTheMainThreadsCalls) {
  ASSERT_TRUE(WaitFor([] { return g_window.keeperPasses >= 3; }));
  // A main thread that calls the library in a loop does not starve the keeper, nor the
  // keeper the main thread.
  const int before = g_window.keeperPasses;
  for (int i = 0; i < 100; ++i) {
    LockLibrary();
    Sleep(2);
    UnlockLibrary();
  }
  EXPECT_GE(g_window.keeperPasses - before, 3);
  EXPECT_EQ(ReadLogBytes(), "");
}

TEST_F(KeeperTest, WaitingKeeperEndsWithinASecondOfTheQuitFlagWithoutTakingTheLock) {
  LockLibrary();
  ASSERT_TRUE(WaitFor([] { return LibraryLockQueueLength() == 1; }));
  Sleep(200);  // the keeper is well into a one-second poll
  const int passes = g_window.keeperPasses;
  const DWORD quitAt = GetTickCount();
  g_window.quit = 1;
  ASSERT_TRUE(WaitFor([] { return g_window.keeperEnded.load() != 0; }, 5000));
  EXPECT_LE(GetTickCount() - quitAt, 1500u);
  EXPECT_EQ(g_window.keeperPasses, passes);
  EXPECT_EQ(LibraryLockQueueLength(), 0);
  UnlockLibrary();
}

TEST_F(KeeperTest, QuittingKeeperPassesItsTurnToTheNextWaiter) {
  LockLibrary();
  ASSERT_TRUE(WaitFor([] { return LibraryLockQueueLength() == 1; }));
  std::atomic<bool> served{false};
  std::thread next([&] {
    LockLibrary();
    served = true;
    UnlockLibrary();
  });
  ASSERT_TRUE(WaitFor([] { return LibraryLockQueueLength() == 2; }));
  // The release wakes the keeper at the head of the queue, which then sees the quit flag.
  g_window.quit = 1;
  UnlockLibrary();
  EXPECT_TRUE(WaitFor([&] { return served.load(); }, 3000));
  next.join();
  EXPECT_TRUE(WaitFor([] { return g_window.keeperEnded.load() != 0; }, 3000));
  EXPECT_EQ(LibraryLockQueueLength(), 0);
}

}  // namespace
