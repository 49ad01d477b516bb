#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lock.h"
#include "log_fixture.h"
#include "pelto.h"
#include "wait_for.h"

namespace {

using Lines = std::vector<std::string>;

using LibraryLockTest = LogFileTest;

TEST_F(LibraryLockTest, TwoCallingThreadsAlternateInArrivalOrder) {
  constexpr int kRounds = 100;
  std::vector<int> order;
  order.reserve(2 * kRounds);
  std::atomic<bool> finished[2] = {false, false};
  auto caller = [&](int who) {
    for (int i = 0; i < kRounds; ++i) {
      LockLibrary();
      order.push_back(who);
      // Hold until the other thread waits (or is done), so each release meets a waiter.
      while (LibraryLockQueueLength() == 0 && !finished[1 - who]) Sleep(0);
      UnlockLibrary();
    }
    finished[who] = true;
  };
  std::thread a(caller, 0), b(caller, 1);
  a.join();
  b.join();

  // Every release hands the lock to the waiting thread, even though the releasing thread asks
  // for it again at once: the two strictly take turns.
  ASSERT_EQ(order.size(), 2u * kRounds);
  for (std::size_t i = 1; i < order.size(); ++i)
    ASSERT_NE(order[i], order[i - 1]) << "the same thread ran twice in a row at call " << i;
  EXPECT_EQ(ReadLogBytes(), "");
}

TEST_F(LibraryLockTest, PublicCallsFromTwoThreadsAllCompleteWithoutCollisions) {
  constexpr int kCalls = 2000;
  std::atomic<int> done[2] = {0, 0};
  auto caller = [&](int who) {
    for (int i = 0; i < kCalls; ++i) {
      SetWindowTitleText(who == 0 ? "first" : "second");
      ++done[who];
    }
  };
  std::thread a(caller, 0), b(caller, 1);
  a.join();
  b.join();
  EXPECT_EQ(done[0], kCalls);
  EXPECT_EQ(done[1], kCalls);
  EXPECT_EQ(LibraryLockQueueLength(), 0);
  EXPECT_EQ(ReadLogBytes(), "");
}

TEST_F(LibraryLockTest, PublicCallByTheHolderLeavesCollisionLinesZeroAndOne) {
  LockLibrary();
  EXPECT_EQ(SetLogOutputFlag(1), 0);
  UnlockLibrary();
  EXPECT_EQ(SetLogOutputFlag(1), 0);
  EXPECT_EQ(ReadLogLines(), (Lines{"T:エラー:衝突発生 No.0 ", "T:エラー:衝突発生 No.1"}));
}

TEST_F(LibraryLockTest, SixtyFifthWaiterRetriesUntilASlotFrees) {
  LockLibrary();
  std::atomic<int> served{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 64; ++i)
    waiters.emplace_back([&] {
      LockLibrary();
      ++served;
      UnlockLibrary();
    });
  ASSERT_TRUE(WaitFor([] { return LibraryLockQueueLength() == 64; }));

  std::atomic<bool> lateServed{false};
  std::thread late([&] {
    LockLibrary();
    lateServed = true;
    UnlockLibrary();
  });
  ASSERT_TRUE(WaitFor([&] { return ReadLogLines().size() >= 3; }));
  EXPECT_FALSE(lateServed);
  EXPECT_EQ(LibraryLockQueueLength(), 64);

  UnlockLibrary();
  for (std::thread& t : waiters) t.join();
  late.join();
  EXPECT_EQ(served, 64);
  EXPECT_TRUE(lateServed);
  EXPECT_EQ(LibraryLockQueueLength(), 0);
  for (const std::string& line : ReadLogLines()) EXPECT_EQ(line, "T:エラー:衝突発生 No.4 ");
}

TEST_F(LibraryLockTest, EndSystemTearsTheLockDownAndTheNextCallMakesItAgain) {
  EXPECT_EQ(SetLogOutputFlag(1), 0);
  EXPECT_TRUE(LibraryLockExists());
  // Without a started system there is nothing to end: -1, and no shut-down is written, but the
  // lock goes all the same.
  EXPECT_EQ(EndSystem(), -1);
  EXPECT_FALSE(LibraryLockExists());
  EXPECT_EQ(SetLogOutputFlag(1), 0);
  EXPECT_TRUE(LibraryLockExists());
  EXPECT_EQ(ReadLogLines(), Lines{});
}

TEST_F(LibraryLockTest, ReleaseWithoutAHoldIsReported) {
  LockLibrary();
  LockLibrary();
  UnlockLibrary();
  UnlockLibrary();
  // The lock is free again: another thread takes it at once.
  std::thread other([] {
    LockLibrary();
    UnlockLibrary();
  });
  other.join();
  EXPECT_EQ(ReadLogLines(), (Lines{"T:エラー:衝突発生 No.0 ", "T:エラー:衝突発生 No.1"}));
}

}  // namespace
