// The streaming buffer's arithmetic, against a device that plays a ring of bytes: whatever the
// ring's size, the step between looks and where the play cursor wraps, the device hears every
// byte written exactly once and in order, until it is starved.
#include "sound/music_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Writes a running count into the free spans, lets the device play `step` bytes, and checks what
// it played. Returns the bytes checked.
std::uint64_t PlayThrough(std::uint32_t ringBytes, std::uint32_t step, int looks) {
  MusicRing ring;
  ResetMusicRing(&ring, ringBytes, 1);
  std::vector<std::uint8_t> device(ringBytes, 0xEE);
  std::uint32_t cursor = 0;
  std::uint64_t counter = 0, heard = 0;
  for (int look = 0; look < looks; ++look) {
    RingSpan spans[2];
    const int count = FreeMusicRingSpans(&ring, spans);
    std::uint64_t free = 0;
    for (int i = 0; i < count; ++i) {
      EXPECT_LE(spans[i].offset + spans[i].bytes, ringBytes);
      EXPECT_GT(spans[i].bytes, 0u);
      for (std::uint32_t b = 0; b < spans[i].bytes; ++b)
        device[spans[i].offset + b] = static_cast<std::uint8_t>(counter++ % 251);
      free += spans[i].bytes;
    }
    if (count == 2) {
      EXPECT_EQ(spans[1].offset, 0u);
    }
    ring.written += free;
    EXPECT_EQ(ring.written - ring.played, ringBytes) << "the ring is full after a refill";
    // The device plays on from its cursor.
    for (std::uint32_t b = 0; b < step; ++b) {
      if (device[cursor] != heard % 251) {
        ADD_FAILURE() << "byte " << heard << " was " << int(device[cursor]);
        return heard;
      }
      ++heard;
      cursor = (cursor + 1) % ringBytes;
    }
    AdvanceMusicRing(&ring, cursor);
    EXPECT_EQ(ring.played, heard);
  }
  EXPECT_EQ(ring.starved, 0u);
  return heard;
}

TEST(MusicRingTest, EveryByteIsHeardOnceAndInOrderWhereverTheRingWraps) {
  for (std::uint32_t ringBytes : {4u, 7u, 64u, 1000u}) {
    for (std::uint32_t step = 1; step < ringBytes; step += (ringBytes > 64 ? 37 : 1)) {
      SCOPED_TRACE(::testing::Message() << "ring " << ringBytes << " step " << step);
      // Enough looks that the cursor meets the wrap at every position the step allows.
      EXPECT_EQ(PlayThrough(ringBytes, step, static_cast<int>(ringBytes) + 3),
                std::uint64_t{step} * (ringBytes + 3));
    }
  }
}

TEST(MusicRingTest, AFullRingOffersNothingAndAnEmptyOneAllOfIt) {
  MusicRing ring;
  ResetMusicRing(&ring, 100, 1);
  RingSpan spans[2];
  ASSERT_EQ(FreeMusicRingSpans(&ring, spans), 1);
  EXPECT_EQ(spans[0].offset, 0u);
  EXPECT_EQ(spans[0].bytes, 100u);
  ring.written = 100;
  EXPECT_EQ(FreeMusicRingSpans(&ring, spans), 0);
  // A cursor that did not move plays nothing: a full ring is not taken for an empty one.
  AdvanceMusicRing(&ring, 0);
  EXPECT_EQ(ring.played, 0u);
  EXPECT_EQ(FreeMusicRingSpans(&ring, spans), 0);
  // A cursor past the buffer is not believed.
  AdvanceMusicRing(&ring, 100);
  EXPECT_EQ(ring.played, 0u);
}

// The device moves in whole frames; a cursor between two is taken to the frame before.
TEST(MusicRingTest, SpansAreWholeFramesWhateverTheCursorSays) {
  MusicRing ring;
  ResetMusicRing(&ring, 103, 4);
  EXPECT_EQ(ring.bytes, 100u);
  ring.written = 100;
  RingSpan spans[2];
  AdvanceMusicRing(&ring, 6);
  ASSERT_EQ(FreeMusicRingSpans(&ring, spans), 1);
  EXPECT_EQ(spans[0].offset, 0u);
  EXPECT_EQ(spans[0].bytes, 4u);
  ring.written += 4;
  AdvanceMusicRing(&ring, 7);
  EXPECT_EQ(FreeMusicRingSpans(&ring, spans), 0);
  // Starved at a cursor between two frames, writing goes on at the next whole frame.
  AdvanceMusicRing(&ring, 6);  // a whole turn and more: 99 bytes
  EXPECT_EQ(ring.starved, 1u);
  EXPECT_EQ(ring.written % 4, 0u);
  EXPECT_GE(ring.written, ring.played);
}

TEST(MusicRingTest, AStarvedDeviceSkipsTheStaleBytesAndWritingGoesOnAfterThem) {
  MusicRing ring;
  ResetMusicRing(&ring, 100, 1);
  ring.written = 30;  // only 30 bytes were written, and the device played 80
  AdvanceMusicRing(&ring, 80);
  EXPECT_EQ(ring.played, 80u);
  EXPECT_EQ(ring.written, 80u);
  EXPECT_EQ(ring.starved, 1u);
  RingSpan spans[2];
  ASSERT_EQ(FreeMusicRingSpans(&ring, spans), 2);
  EXPECT_EQ(spans[0].offset, 80u);
  EXPECT_EQ(spans[0].bytes, 20u);
  EXPECT_EQ(spans[1].offset, 0u);
  EXPECT_EQ(spans[1].bytes, 80u);
}

TEST(MusicRingTest, TheEndIsReachedWhenTheDevicePlaysPastTheLastByteOfData) {
  MusicRing ring;
  ResetMusicRing(&ring, 100, 1);
  ring.written = 70;
  MarkMusicRingEnd(&ring);
  ring.written = 100;       // silence after the data
  MarkMusicRingEnd(&ring);  // only the first mark counts
  EXPECT_EQ(ring.dataEnd, 70u);
  AdvanceMusicRing(&ring, 69);
  EXPECT_FALSE(MusicRingFinished(&ring));
  AdvanceMusicRing(&ring, 70);
  EXPECT_TRUE(MusicRingFinished(&ring));
  ResetMusicRing(&ring, 100, 1);
  EXPECT_FALSE(MusicRingFinished(&ring));
}

}  // namespace
