/*
 * Drives a byte ring through puts, gets, reservations and releases, checking the bytes returned,
 * the position fields and the tracked memory. Many tests build a ring state by hand with Arrange,
 * call one operation and read the result back through Get; the others start from the zeroed ring.
 * Since each teardown releases the ring and compares the tracker with its values at set-up, every
 * test also checks that storage is given back.
 */
#include "ring_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "memory.h"

namespace {

class RingBufferTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    // Taken after the base set-up, so whatever that allocates is part of the baseline.
    blocksBefore_ = g_tracker.blockCount;
    sizeBefore_ = g_tracker.totalSize;
  }

  void TearDown() override {
    // Has to come before the comparisons, or the ring's own storage would count as a leak. Tests
    // may leave the ring already released, so a second release must do nothing.
    RingRelease(&ring_);
    EXPECT_EQ(g_tracker.blockCount, blocksBefore_);
    EXPECT_EQ(g_tracker.totalSize, sizeBefore_);
    LogFileTest::TearDown();
  }

  // A ring over fresh storage of the given capacity whose byte at offset i is 'a' + i, holding
  // count bytes from start. An end at the capacity stays unfolded.
  void Arrange(int capacity, int start, int count) {
    // Lets loops arrange a new state per case without leaking the last one. The first call
    // releases the zeroed ring.
    RingRelease(&ring_);
    ring_.storage = static_cast<unsigned char*>(AllocTracked(capacity, "arrange.cpp", 1));
    for (int i = 0; i < capacity; ++i) ring_.storage[i] = static_cast<unsigned char>('a' + i);
    ring_.capacity = capacity;
    ring_.start = start;
    ring_.count = count;
    // With capacity 10, start 8 and count 4 give 12, which folds to 2, while start 6 and count 4
    // give 10 and stay there.
    ring_.end = start + count > capacity ? start + count - capacity : start + count;
  }

  // A nonzero peek reads without consuming. The '#' filling makes bytes that RingGet left
  // unwritten show up in the comparison.
  std::string Get(int length, int peek = 0) {
    std::string out(length, '#');
    EXPECT_EQ(RingGet(&ring_, length, out.data(), peek), 0);
    return out;
  }

  static std::vector<int> Fields(const RingBuffer& ring) {
    return {ring.start, ring.end, ring.count, ring.capacity};
  }

  // The tracking header sits directly before the storage, so the ring must hold a block from the
  // tracked allocator, not null.
  static const TrackedHeader* StorageHeader(const RingBuffer& ring) {
    return reinterpret_cast<const TrackedHeader*>(ring.storage - kTrackedHeaderSize);
  }

  RingBuffer ring_{};
  std::int32_t blocksBefore_ = 0;
  std::int32_t sizeBefore_ = 0;
};

// The first get takes offsets 8 and 9 and leaves start at 10, equal to the capacity. The next get
// treats that as offset 0, reads two bytes and ends at 2.
TEST_F(RingBufferTest, GetReachingTheEndOfStorageFoldsOnTheNextCall) {
  Arrange(10, 8, 4);
  EXPECT_EQ(Get(2), "ij");
  EXPECT_EQ(ring_.start, 10);
  EXPECT_EQ(ring_.count, 2);
  EXPECT_EQ(Get(2), "ab");
  EXPECT_EQ(ring_.start, 2);
  EXPECT_EQ(ring_.count, 0);
}

TEST_F(RingBufferTest, GetAcrossTheEndWraps) {
  Arrange(10, 7, 6);
  // Three bytes come from offsets 7 to 9 and two from the front, which leaves start at 2 with only
  // the 'c' stored.
  EXPECT_EQ(Get(5), "hijab");
  EXPECT_EQ(ring_.start, 2);
  EXPECT_EQ(ring_.count, 1);
  EXPECT_EQ(Get(1), "c");
}

TEST_F(RingBufferTest, PutsWrapAroundWithinTheStorage) {
  struct Case {
    int start;
    int length;
    int end;
  };
  // An end that lands exactly on 10 stays 10, one that passes it wraps (7 + 6 gives 3), and one
  // that begins at 10 folds first (10 + 4 gives 4). In {3, 10, 3} start equals end on a full ring,
  // so only count tells full from empty.
  const Case cases[] = {
      {0, 10, 10}, {7, 6, 3}, {9, 1, 10}, {5, 5, 10}, {3, 10, 3}, {10, 4, 4}, {4, 0, 4},
  };
  const std::string bytes = "0123456789";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << "+" << c.length);
    Arrange(10, c.start % 10, 0);
    // Restores the unfolded start of 10 after Arrange was given it modulo the capacity.
    ring_.start = ring_.end = c.start;
    // An unchanged pointer proves that the put did not grow the ring.
    unsigned char* storage = ring_.storage;
    ASSERT_EQ(RingPut(&ring_, bytes.data(), c.length), 0);
    EXPECT_EQ(ring_.storage, storage);
    EXPECT_EQ(ring_.end, c.end);
    EXPECT_EQ(ring_.count, c.length);
    EXPECT_EQ(ring_.capacity, 10);
    for (int i = 0; i < c.length; ++i) EXPECT_EQ(storage[(c.start + i) % 10], bytes[i]);
    EXPECT_EQ(Get(c.length), bytes.substr(0, c.length));
    EXPECT_EQ(ring_.count, 0);
  }
}

TEST_F(RingBufferTest, PutAfterAFullWrapFillsThePlacesGotten) {
  Arrange(10, 0, 0);
  ASSERT_EQ(RingPut(&ring_, "0123456", 7), 0);
  // Leaves two bytes at offsets 5 and 6, so the next seven bring the count to 9 and still fit
  // without growth.
  EXPECT_EQ(Get(5), "01234");
  ASSERT_EQ(RingPut(&ring_, "ABCDEFG", 7), 0);  // 3 at the tail, 4 from the beginning
  EXPECT_EQ(ring_.capacity, 10);
  EXPECT_EQ(ring_.end, 4);
  EXPECT_EQ(Get(9), "56ABCDEFG");
}

TEST_F(RingBufferTest, AnEmptyRingGrowsOnTheFirstPut) {
  ASSERT_EQ(RingPut(&ring_, "hello", 5), 0);
  // Growth allocates the bytes needed plus 1000, here 0 + 5 + 1000.
  EXPECT_EQ(Fields(ring_), (std::vector<int>{0, 5, 5, 1005}));
  ASSERT_NE(ring_.storage, nullptr);
  EXPECT_STREQ(StorageHeader(ring_)->fields.file, "ring_buffer.cpp");
  EXPECT_EQ(StorageHeader(ring_)->fields.size, 1005u);
  EXPECT_EQ(g_tracker.blockCount, blocksBefore_ + 1);
  EXPECT_EQ(Get(5), "hello");
}

// Growing copies the stored bytes in queue order to the front of the new block, so start becomes 0
// and the new bytes follow at offset 8.
TEST_F(RingBufferTest, GrowthKeepsTheOrderOfWrappedBytes) {
  Arrange(10, 7, 8);  // h i j a b c d e
  ASSERT_EQ(RingPut(&ring_, "VWXYZ", 5), 0);
  EXPECT_EQ(Fields(ring_), (std::vector<int>{0, 13, 13, 8 + 5 + 1000}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ring_.storage), 13), "hijabcdeVWXYZ");
  EXPECT_EQ(g_tracker.blockCount, blocksBefore_ + 1);  // the old storage went back
  EXPECT_EQ(Get(13), "hijabcdeVWXYZ");
}

TEST_F(RingBufferTest, ReserveGrowsOnlyWhenNeeded) {
  struct Case {
    int start;
    int count;
    int extra;
    std::vector<int> fields;  // start, end, count, capacity after
    std::string stored;
  };
  // Growth depends on count + extra alone: 4 + 6 fits in 10, while 4 + 7 gives 11 and a capacity
  // of 1011. Without growth, a start or end standing at 10 is still folded to 0.
  const Case cases[] = {
      {4, 4, 6, {4, 8, 4, 10}, "efgh"},             // fits exactly
      {6, 4, 0, {6, 0, 4, 10}, "ghij"},             // end folded first
      {10, 0, 10, {0, 0, 0, 10}, ""},               // start folded first
      {8, 4, 7, {0, 4, 4, 1011}, "ijab"},           // wrapped bytes move to the front
      {0, 10, 1, {0, 10, 10, 1011}, "abcdefghij"},  // full
      {3, 0, 11, {0, 0, 0, 1011}, ""},              // empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << "/" << c.count << "+" << c.extra);
    Arrange(10, c.start % 10, c.count);
    ring_.start = c.start;
    EXPECT_EQ(RingReserve(&ring_, c.extra), 0);
    EXPECT_EQ(Fields(ring_), c.fields);
    // Peeks, so the check of the stored bytes consumes nothing.
    EXPECT_EQ(Get(c.count, 1), c.stored);
  }
}

TEST_F(RingBufferTest, PeekLeavesTheRingAsItWas) {
  Arrange(10, 8, 5);
  const RingBuffer before = ring_;
  EXPECT_EQ(Get(4, 1), "ijab");
  EXPECT_EQ(Get(5, 7), "ijabc");
  EXPECT_EQ(ring_.storage, before.storage);
  EXPECT_EQ(Fields(ring_), Fields(before));
  EXPECT_EQ(Get(5), "ijabc");
}

TEST_F(RingBufferTest, GettingMoreThanStoredChangesNothing) {
  struct Case {
    int capacity;
    int start;
    int count;
    int length;
  };
  // The refusal must come before any folding: in the third case start stands at 10 and has to
  // remain there. A negative length is refused the same way.
  const Case cases[] = {{10, 8, 4, 5}, {10, 3, 0, 1}, {10, 10, 2, 3}, {10, 2, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " < " << c.length);
    Arrange(c.capacity, c.start % c.capacity, c.count);
    ring_.start = c.start;
    const RingBuffer before = ring_;
    char out[16];
    // Known filling reveals a partial copy made before the refusal.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(RingGet(&ring_, c.length, out, 0), -1);
    EXPECT_EQ(RingGet(&ring_, c.length, out, 1), -1);
    EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, '#'));
    EXPECT_EQ(Fields(ring_), Fields(before));
  }
}

TEST_F(RingBufferTest, ReleaseClearsEveryField) {
  Arrange(10, 3, 4);
  RingRelease(&ring_);
  EXPECT_EQ(ring_.storage, nullptr);
  EXPECT_EQ(Fields(ring_), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(g_tracker.blockCount, blocksBefore_);
  // A released ring is an empty one.
  ASSERT_EQ(RingPut(&ring_, "x", 1), 0);
  EXPECT_EQ(Get(1), "x");
}

TEST_F(RingBufferTest, ARingThatCannotGrowLosesItsContents) {
  Arrange(10, 7, 5);
  std::vector<char> bytes(16, 'z');
  // The size wanted is 5 + 2147483647 + 1000 = 2147484652, more than an int holds, and the log
  // must show it unwrapped. Only 16 source bytes exist, so the put has to fail before it reads
  // them.
  EXPECT_EQ(RingPut(&ring_, bytes.data(), INT_MAX), -1);
  EXPECT_EQ(ring_.storage, nullptr);
  EXPECT_EQ(Fields(ring_), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(g_tracker.blockCount, blocksBefore_);
  EXPECT_EQ(ReadLogLines(),
            (std::vector<std::string>{
                "T:リングバッファの再確保に失敗しました(確保しようとしたサイズ 2147484652 byte)",
                "T:リングバッファへのデータの追加に失敗しました(追加する長さ 2147483647 byte)"}));
}

// Unlike a failed growth, a negative length keeps the storage and contents. The refused
// reservation logs nothing; only the put writes a line.
TEST_F(RingBufferTest, NegativeLengthsAreRefused) {
  Arrange(10, 7, 5);
  const RingBuffer before = ring_;
  EXPECT_EQ(RingReserve(&ring_, -1), -1);
  EXPECT_EQ(RingPut(&ring_, "abc", -3), -1);
  EXPECT_EQ(ring_.storage, before.storage);
  EXPECT_EQ(Fields(ring_), Fields(before));
  EXPECT_EQ(ReadLogLines(),
            (std::vector<std::string>{
                "T:リングバッファへのデータの追加に失敗しました(追加する長さ -3 byte)"}));
  EXPECT_EQ(Get(5), "hijab");
}

TEST_F(RingBufferTest, QueueOrderSurvivesManyGrowthsAndWraps) {
  // A plain string models the queue. Letters run on from chunk to chunk, so lost, repeated or
  // reordered bytes show as a mismatch.
  std::string expected;
  int next = 0;
  for (int round = 0; round < 200; ++round) {
    std::string chunk;
    for (int i = 0; i < 37 + round % 13; ++i) chunk += static_cast<char>('A' + next++ % 26);
    ASSERT_EQ(RingPut(&ring_, chunk.data(), static_cast<int>(chunk.size())), 0);
    expected += chunk;
    // Every third round takes half of what is stored and the others take 20, less than the 37 to
    // 49 bytes added, so the string holds enough each time.
    const int take = round % 3 == 0 ? static_cast<int>(expected.size()) / 2 : 20;
    ASSERT_EQ(Get(take), expected.substr(0, take));
    expected.erase(0, take);
    ASSERT_EQ(ring_.count, static_cast<int>(expected.size()));
  }
  EXPECT_EQ(Get(ring_.count), expected);
}

}  // namespace
