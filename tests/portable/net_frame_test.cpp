#include "network/net_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_bytes.h"
#include "log_fixture.h"
#include "memory.h"
#include "tracked_memory_mark.h"

using namespace std::string_literals;

namespace {

// A byte source that hands out what has arrived, at most `piece` bytes a read, and reports
// blocked (or closed, once the peer closed) when nothing is left.
struct FakeSource {
  std::string arrived;
  std::size_t taken = 0;
  int piece = 1 << 30;
  bool closed = false;

  static int Read(void* context, void* buffer, int length) {
    auto* self = static_cast<FakeSource*>(context);
    EXPECT_GT(length, 0);
    const std::size_t left = self->arrived.size() - self->taken;
    if (left == 0) return self->closed ? kStreamClosed : kStreamBlocked;
    const std::size_t n =
        std::min({left, static_cast<std::size_t>(length), static_cast<std::size_t>(self->piece)});
    std::copy_n(self->arrived.data() + self->taken, n, static_cast<char*>(buffer));
    self->taken += n;
    return static_cast<int>(n);
  }
};

// A byte sink that takes at most the next allowance of each write, and is blocked once its
// allowances run out (or fails, when told to).
struct FakeSink {
  std::string sent;
  std::vector<int> allowances;
  std::size_t next = 0;
  bool fail = false;

  static int Write(void* context, const void* data, int length) {
    auto* self = static_cast<FakeSink*>(context);
    EXPECT_GT(length, 0);
    if (self->fail) return kStreamFailed;
    if (self->next == self->allowances.size()) return kStreamBlocked;
    const int n = std::min(length, self->allowances[self->next++]);
    self->sent.append(static_cast<const char*>(data), n);
    return n;
  }
};

class NetFrameTest : public LogFileTest {
 protected:
  void TearDown() override {
    ResetReceive();
    ResetSend();
    mark_.ExpectReturned();
    LogFileTest::TearDown();
  }

  void ResetReceive() {
    RingRelease(&receive_.ring);
    receive_ = FrameReceiveState{};
  }
  void ResetSend() {
    RingRelease(&send_.ring);
    send_ = FrameSendState{};
  }

  // Steps until a step does not move; returns that step's result.
  int Receive(FakeSource* source) {
    int step;
    int guard = 0;
    while ((step = FrameReceiveStep(&receive_, FakeSource::Read, source)) == kFrameMoved)
      EXPECT_LT(++guard, 1 << 20);
    return step;
  }
  int Send(FakeSink* sink) {
    int step;
    int guard = 0;
    while ((step = FrameSendStep(&send_, FakeSink::Write, sink)) == kFrameMoved)
      EXPECT_LT(++guard, 1 << 20);
    return step;
  }
  std::string TakeAll() {
    std::string out(receive_.ring.count, '#');
    EXPECT_EQ(RingGet(&receive_.ring, receive_.ring.count, out.data(), 0), 0);
    return out;
  }

  FrameReceiveState receive_{};
  FrameSendState send_{};
  TrackedMemoryMark mark_;
};

TEST_F(NetFrameTest, MessagesSplitAtEveryPositionArriveWhole) {
  const std::string stream =
      Frame("hello") + Frame("") + Frame("a") + Frame(std::string(300, 'z')) + Frame("end");
  const std::string payloads =
      "hello"
      "a" +
      std::string(300, 'z') + "end";
  for (std::size_t split = 0; split <= stream.size(); ++split) {
    SCOPED_TRACE(split);
    ResetReceive();
    FakeSource source;
    source.arrived = stream.substr(0, split);
    EXPECT_EQ(Receive(&source), kFrameWaiting);
    // Only whole payload bytes that have arrived are stored; nothing of a prefix shows.
    EXPECT_LE(receive_.ring.count, static_cast<int>(split));
    source.arrived = stream;
    EXPECT_EQ(Receive(&source), kFrameWaiting);
    EXPECT_EQ(receive_.remaining, 0);
    EXPECT_EQ(receive_.prefixHeld, 0);
    EXPECT_EQ(TakeAll(), payloads);
  }
}

TEST_F(NetFrameTest, OneByteReadsAndPartReadsKeepTheirPlace) {
  FakeSource source;
  source.piece = 1;
  source.arrived = Frame("abcdef").substr(0, 7);  // the prefix and 3 payload bytes
  EXPECT_EQ(Receive(&source), kFrameWaiting);
  EXPECT_EQ(receive_.ring.count, 3);
  EXPECT_EQ(receive_.remaining, 3);
  source.arrived += "def" + Frame("gh");
  EXPECT_EQ(Receive(&source), kFrameWaiting);
  EXPECT_EQ(TakeAll(), "abcdefgh");
}

TEST_F(NetFrameTest, TheRingGrowsForALargeMessageAndWrapsWhenRoomIsAtItsStart) {
  FakeSource source;
  const std::string big(5000, 'b');
  source.arrived = Frame(big);
  ASSERT_EQ(Receive(&source), kFrameWaiting);
  EXPECT_GE(receive_.ring.capacity, 5000);
  const int capacity = receive_.ring.capacity;
  std::string head(4990, '#');
  ASSERT_EQ(RingGet(&receive_.ring, 4990, head.data(), 0), 0);

  // 10 bytes still stored at the end of the storage; the next message fills the tail and goes on
  // at the start without growing.
  std::string next;
  for (int i = 0; i < capacity - 20; ++i) next += static_cast<char>('A' + i % 26);
  source.arrived += Frame(next);
  ASSERT_EQ(Receive(&source), kFrameWaiting);
  EXPECT_EQ(receive_.ring.capacity, capacity);
  EXPECT_LT(receive_.ring.end, receive_.ring.start);
  EXPECT_EQ(TakeAll(), std::string(10, 'b') + next);
}

TEST_F(NetFrameTest, LengthsPastTheLimitAreRefusedAndLengthsPastTheRoomWait) {
  enum Outcome { kTaken, kWaits, kRefused };
  struct Case {
    int stored;            // bytes already in the ring
    std::uint32_t length;  // what the prefix claims
    Outcome outcome;
  };
  const Case cases[] = {
      {0, kNetWorkMaxQueuedBytes, kTaken},
      {0, kNetWorkMaxQueuedBytes + 1u, kRefused},
      {0, 0xFFFFFFFFu, kRefused},
      {0, 0x80000000u, kRefused},
      {100, kNetWorkMaxQueuedBytes - 100u, kTaken},
      {100, kNetWorkMaxQueuedBytes - 99u, kWaits},
      {100, kNetWorkMaxQueuedBytes, kWaits},
      {100, kNetWorkMaxQueuedBytes + 1u, kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ResetReceive();
    FakeSource source;
    source.arrived = Frame(std::string(c.stored, 's'));
    ASSERT_EQ(Receive(&source), kFrameWaiting);
    const std::int32_t blocks = g_tracker.blockCount;
    source.arrived += LengthPrefix(c.length) + "xy";
    if (c.outcome == kRefused) {
      EXPECT_EQ(Receive(&source), kFrameRefused);
      EXPECT_EQ(g_tracker.blockCount, blocks);
      EXPECT_EQ(receive_.ring.count, c.stored);
      const auto lines = ReadLogLines();
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(),
                "T:受信データを保存するリングバッファのリサイズに失敗しました(データサイズ " +
                    std::to_string(c.length) + " byte)");
      continue;
    }
    if (c.outcome == kWaits) {
      // Nothing of the message is read or made room for until the reader takes bytes.
      EXPECT_EQ(Receive(&source), kFrameWaiting);
      EXPECT_EQ(g_tracker.blockCount, blocks);
      EXPECT_EQ(receive_.ring.count, c.stored);
      EXPECT_EQ(source.arrived.size() - source.taken, 2u);
      EXPECT_EQ(TakeAll(), std::string(c.stored, 's'));
    }
    EXPECT_EQ(Receive(&source), kFrameWaiting);
    EXPECT_EQ(receive_.remaining, static_cast<std::int32_t>(c.length) - 2);
    EXPECT_GE(receive_.ring.capacity - receive_.ring.count, static_cast<int>(c.length) - 2);
  }
}

TEST_F(NetFrameTest, MoreThanTheLimitQueuedGoesOutAsMessagesOfTheLimit) {
  const std::string queued(kNetWorkMaxQueuedBytes + 10, 'q');
  ASSERT_EQ(RingPut(&send_.ring, queued.data(), static_cast<int>(queued.size())), 0);
  FakeSink sink;
  sink.allowances = std::vector<int>(100, 1 << 30);
  EXPECT_EQ(Send(&sink), kFrameWaiting);
  EXPECT_TRUE(sink.sent ==
              Frame(queued.substr(0, kNetWorkMaxQueuedBytes)) + Frame(queued.substr(0, 10)));

  // And a receiver of this library takes them, the second once the first has been read.
  FakeSource source;
  source.arrived = sink.sent;
  EXPECT_EQ(Receive(&source), kFrameWaiting);
  EXPECT_EQ(receive_.ring.count, kNetWorkMaxQueuedBytes);
  EXPECT_TRUE(TakeAll() == queued.substr(0, kNetWorkMaxQueuedBytes));
  EXPECT_EQ(Receive(&source), kFrameWaiting);
  EXPECT_EQ(TakeAll(), std::string(10, 'q'));
}

TEST_F(NetFrameTest, APeerClosingMidMessageKeepsWhatCame) {
  FakeSource source;
  source.arrived = Frame("complete") + Frame("cut short").substr(0, 7);
  source.closed = true;
  EXPECT_EQ(Receive(&source), kFrameClosed);
  EXPECT_EQ(receive_.remaining, 6);
  EXPECT_EQ(TakeAll(), "completecut");

  ResetReceive();
  FakeSource inPrefix;
  inPrefix.arrived = "\x05\x00"s;
  inPrefix.closed = true;
  EXPECT_EQ(Receive(&inPrefix), kFrameClosed);
  EXPECT_EQ(receive_.prefixHeld, 2);
  EXPECT_EQ(receive_.ring.count, 0);
}

TEST_F(NetFrameTest, SendsPrefixAndPayloadWhateverEachWriteTakes) {
  const std::string payload = "hello, world";
  for (int allowance = 1; allowance <= 20; ++allowance) {
    SCOPED_TRACE(allowance);
    ResetSend();
    ASSERT_EQ(RingPut(&send_.ring, payload.data(), static_cast<int>(payload.size())), 0);
    FakeSink sink;
    // One write per call before the sink blocks: every cut of prefix and payload is met.
    for (int call = 0; call < 40 && sink.sent.size() < payload.size() + 4; ++call) {
      sink.allowances.push_back(allowance);
      EXPECT_EQ(Send(&sink), kFrameWaiting);
    }
    EXPECT_EQ(sink.sent, Frame(payload));
    EXPECT_EQ(send_.ring.count, 0);
    EXPECT_EQ(send_.remaining, 0);
    EXPECT_EQ(send_.prefixRemaining, 0);
  }
}

TEST_F(NetFrameTest, AShortPrefixSendIsFinishedBeforeAnyPayload) {
  ASSERT_EQ(RingPut(&send_.ring, "abc", 3), 0);
  FakeSink sink;
  sink.allowances = {2};
  EXPECT_EQ(Send(&sink), kFrameWaiting);
  EXPECT_EQ(send_.prefixRemaining, 2);
  // Bytes queued meanwhile belong to the next message.
  ASSERT_EQ(RingPut(&send_.ring, "de", 2), 0);
  sink.allowances = {2, 3, 100, 100};
  sink.next = 0;
  EXPECT_EQ(Send(&sink), kFrameWaiting);
  EXPECT_EQ(sink.sent, Frame("abc") + Frame("de"));
}

TEST_F(NetFrameTest, PayloadWrappingInTheSendRingGoesOutInOrder) {
  // Storage of 2990 bytes with the last 10 stored at its end.
  ASSERT_EQ(RingPut(&send_.ring, std::string(1990, 'x').data(), 1990), 0);
  ASSERT_EQ(RingPut(&send_.ring, std::string(990, 'x').data(), 990), 0);
  std::string drop(2970, '#');
  ASSERT_EQ(RingGet(&send_.ring, 2970, drop.data(), 0), 0);
  const std::string tail = "0123456789ABCDEFGHIJ";  // fills the last bytes, then the start
  ASSERT_EQ(RingPut(&send_.ring, tail.data(), 20), 0);
  ASSERT_LT(send_.ring.end, send_.ring.start);
  FakeSink sink;
  sink.allowances = std::vector<int>(10, 1000);
  EXPECT_EQ(Send(&sink), kFrameWaiting);
  EXPECT_EQ(sink.sent, Frame(std::string(10, 'x') + tail));
}

TEST_F(NetFrameTest, QueueingGrowsAWrappedRingInOrderAndAFailedGrowthKeepsWhatWasQueued) {
  // Storage with its stored bytes wrapping from its end to its start.
  ASSERT_EQ(FrameQueue(&send_, std::string(1990, 'x').data(), 1990), 0);
  ASSERT_EQ(FrameQueue(&send_, std::string(995, 'x').data(), 995), 0);
  std::string drop(2980, '#');
  ASSERT_EQ(RingGet(&send_.ring, 2980, drop.data(), 0), 0);
  ASSERT_EQ(FrameQueue(&send_, "0123456789", 10), 0);
  ASSERT_LT(send_.ring.end, send_.ring.start);
  const int capacity = send_.ring.capacity;
  const std::string more(5000, 'm');
  ASSERT_EQ(FrameQueue(&send_, more.data(), 5000), 0);
  EXPECT_GT(send_.ring.capacity, capacity);

  FakeSink sink;
  sink.allowances = {2};
  EXPECT_EQ(Send(&sink), kFrameWaiting);  // half a prefix out
  // A growth past what the ring can hold fails before anything is read from the data.
  EXPECT_EQ(FrameQueue(&send_, "x", INT32_MAX - 10), -1);
  EXPECT_EQ(send_.ring.count, 5015);
  sink.allowances = std::vector<int>(10, 1 << 20);
  sink.next = 0;
  EXPECT_EQ(Send(&sink), kFrameWaiting);
  EXPECT_EQ(sink.sent, Frame("xxxxx0123456789" + more));
}

TEST_F(NetFrameTest, AFailedPrefixSendStartsTheMessageAgain) {
  ASSERT_EQ(RingPut(&send_.ring, "abc", 3), 0);
  FakeSink sink;
  sink.fail = true;
  EXPECT_EQ(FrameSendStep(&send_, FakeSink::Write, &sink), kFrameClosed);
  EXPECT_EQ(send_.remaining, 0);
  EXPECT_EQ(send_.ring.count, 3);
  sink.fail = false;
  sink.allowances = {100, 100};
  EXPECT_EQ(Send(&sink), kFrameWaiting);
  EXPECT_EQ(sink.sent, Frame("abc"));
  // An empty ring sends nothing, not even an empty message.
  EXPECT_EQ(FrameSendStep(&send_, FakeSink::Write, &sink), kFrameWaiting);
}

}  // namespace

namespace {

// The admit procedure is asked with each message's length once its prefix is whole: a refusal
// refuses the step before anything is reserved for the message, and nothing of it is read.
TEST_F(NetFrameTest, TheAdmitProcedureIsAskedForEachMessageAndMayRefuseIt) {
  struct Asked {
    std::vector<std::int32_t> lengths;
    std::int32_t allowed = 0;
    static int Admit(void* context, std::int32_t length) {
      auto* self = static_cast<Asked*>(context);
      self->lengths.push_back(length);
      return length <= self->allowed;
    }
  } asked;
  asked.allowed = 5;
  receive_.admit = Asked::Admit;
  receive_.admitContext = &asked;
  FakeSource source;
  source.arrived = Frame("hello") + Frame("") + Frame("too long") + Frame("after");
  EXPECT_EQ(Receive(&source), kFrameRefused);
  EXPECT_EQ(asked.lengths, (std::vector<std::int32_t>{5, 0, 8}));
  EXPECT_EQ(TakeAll(), "hello");
  EXPECT_LT(receive_.ring.capacity, 5 + 8 + 1000);  // no room was made for the refused one
  EXPECT_EQ(source.taken, Frame("hello").size() + Frame("").size() + 4);
  EXPECT_EQ(ReadLogLines(), std::vector<std::string>{});
}

}  // namespace
