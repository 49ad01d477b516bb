#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lock.h"
#include "log_fixture.h"
#include "pelto.h"

namespace {

using Lines = std::vector<std::string>;

// Polls until the condition holds or the time runs out.
template <typename Condition>
bool WaitFor(Condition condition, DWORD milliseconds = 10000) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > milliseconds) return false;
    Sleep(1);
  }
  return true;
}

using LibraryLockTest = LogFileTest;

TEST_F(LibraryLockTest, TwoCallingThreadsAlternateInArrivalOrder) {
  constexpr int kRounds = 100;
  std::vector<DWORD> order;
  order.reserve(2 * kRounds);
  std::atomic<bool> go{false};
  auto caller = [&] {
    while (!go) Sleep(0);
    for (int i = 0; i < kRounds; ++i) {
      LockLibrary();
      order.push_back(GetCurrentThreadId());
      Sleep(1);  // long enough for the other thread to queue
      UnlockLibrary();
    }
  };
  std::thread a(caller), b(caller);
  go = true;
  a.join();
  b.join();

  ASSERT_EQ(order.size(), 2u * kRounds);
  // From the first hand-over on, each release passes the lock to the other thread, until one of
  // them has made all its calls.
  std::size_t firstSwitch = 1;
  while (firstSwitch < order.size() && order[firstSwitch] == order[0]) ++firstSwitch;
  ASSERT_LT(firstSwitch, order.size()) << "one thread ran all its calls first";
  int countOf[2] = {0, 0};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const int who = order[i] == order[0] ? 0 : 1;
    if (i > firstSwitch && order[i] == order[i - 1] && countOf[0] < kRounds && countOf[1] < kRounds)
      FAIL() << "thread ran twice in a row at call " << i << " while the other was waiting "
             << countOf[0] << " " << countOf[1] << " first switch " << firstSwitch;
    ++countOf[who];
  }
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
  EXPECT_EQ(EndSystem(), 0);
  EXPECT_FALSE(LibraryLockExists());
  EXPECT_EQ(SetLogOutputFlag(1), 0);
  EXPECT_TRUE(LibraryLockExists());

  // The memory dump is the last thing shut-down writes.
  const Lines lines = ReadLogLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "T:Alloc memory dump");
  EXPECT_EQ(lines.front(), "T:");
  EXPECT_EQ(lines.back(), "T:");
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
