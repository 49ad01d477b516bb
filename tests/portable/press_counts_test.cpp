// Presses and releases between frames: what each kind of event the platform reports counts, and
// how a frame hands the counts over.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "input/press_counts.h"

namespace {

// Drives a press record through its three ways in (buffered key events, key window messages and
// mouse button events) and checks the counts read back. Events gather in the record's coming
// counts, and StartPressFrame turns them into the counts that the read functions return until the
// next call. So each test notes its events first, starts a frame, then reads. The record is
// cleared before each test, so no count or held key carries over.
class PressCountsTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearPresses(record_); }
  PressRecord record_;
};

// Key messages' lParam: the scan code in bits 16 to 23, the extended bit 24, bit 30 while the key
// was already down.
unsigned long KeyMessage(int scan, bool extended, bool wasDown) {
  // The lowest bit is a repeat count of 1. For example, scan 0x1D, extended and not down before,
  // gives 0x011D0001.
  return 1ul | (static_cast<unsigned long>(scan) << 16) | (extended ? 1ul << 24 : 0) |
         (wasDown ? 1ul << 30 : 0);
}

TEST_F(PressCountsTest, BufferedEventsCountEachChangeOfTheKeyOnce) {
  struct Event {
    int code;
    bool down;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;
    int presses, releases;
  };
  // In the last case 0x39 + 256 has 0x39 as its low byte, so a code cut to eight bits would
  // wrongly count as the key under test.
  const Case cases[] = {
      {"a tap", {{0x39, true}, {0x39, false}}, 1, 1},
      {"two taps", {{0x39, true}, {0x39, false}, {0x39, true}, {0x39, false}}, 2, 2},
      {"a repeated down", {{0x39, true}, {0x39, true}, {0x39, true}, {0x39, false}}, 1, 1},
      {"an up with no down", {{0x39, false}}, 0, 0},
      {"other keys", {{0x1C, true}, {0x9C, true}, {0x39 + 256, true}, {-1, true}}, 0, 0},
  };
  for (const Case& c : cases) {
    ClearPresses(record_);
    for (const Event& e : c.events) NoteBufferedKeyEvent(record_, e.code, e.down);
    StartPressFrame(record_);
    EXPECT_EQ(KeyPressCount(record_, 0x39), c.presses) << c.what;
    EXPECT_EQ(KeyReleaseCount(record_, 0x39), c.releases) << c.what;
  }
  // The record still holds the last case, since clearing happens only at the top of the loop. 0x1C
  // and 0x9C differ by 0x80 and must count apart.
  EXPECT_EQ(KeyPressCount(record_, 0x1C), 1);
  EXPECT_EQ(KeyPressCount(record_, 0x9C), 1);
}

TEST_F(PressCountsTest, AKeyHeldAcrossFramesIsOnePressInTheFrameItWentDown) {
  NoteBufferedKeyEvent(record_, 0x1E, true);
  StartPressFrame(record_);
  EXPECT_EQ(KeyPressCount(record_, 0x1E), 1);
  // The key's down state has to outlive the frame change; were it reset with the counts, each
  // repeat would read as a new press.
  for (int frame = 0; frame < 3; ++frame) {
    NoteBufferedKeyEvent(record_, 0x1E, true);  // a driver's repeat
    StartPressFrame(record_);
    EXPECT_EQ(KeyPressCount(record_, 0x1E), 0);
    EXPECT_EQ(KeyReleaseCount(record_, 0x1E), 0);
  }
  NoteBufferedKeyEvent(record_, 0x1E, false);
  // Until the frame ends the program still reads the last frame's counts.
  EXPECT_EQ(KeyReleaseCount(record_, 0x1E), 0);
  StartPressFrame(record_);
  EXPECT_EQ(KeyReleaseCount(record_, 0x1E), 1);
  // A frame without events must read zero: counts are replaced at each frame, not added up.
  StartPressFrame(record_);
  EXPECT_EQ(KeyReleaseCount(record_, 0x1E), 0);
}

TEST_F(PressCountsTest, KeyMessagesGiveTheKeyCodeAndSkipTheAutoRepeat) {
  NoteKeyMessage(record_, KeyMessage(0x39, false, false), true);
  NoteKeyMessage(record_, KeyMessage(0x39, false, true), true);  // auto-repeat
  // A release also carries bit 30, because the key was down before it, so the bit may rule out
  // downs only.
  NoteKeyMessage(record_, KeyMessage(0x39, false, true), false);
  NoteKeyMessage(record_, KeyMessage(0x1D, true, false), true);  // right Control
  NoteKeyMessage(record_, KeyMessage(0x38, true, false), true);  // right Alt
  NoteKeyMessage(record_, KeyMessage(0x1C, true, false), true);  // the keypad's Enter
  StartPressFrame(record_);
  EXPECT_EQ(KeyPressCount(record_, 0x39), 1);
  EXPECT_EQ(KeyReleaseCount(record_, 0x39), 1);
  // An extended key's code is its scan code plus 0x80: 0x1D becomes 0x9D, and the plain 0x1D stays
  // at zero.
  EXPECT_EQ(KeyPressCount(record_, 0x9D), 1);
  EXPECT_EQ(KeyPressCount(record_, 0xB8), 1);
  EXPECT_EQ(KeyPressCount(record_, 0x9C), 1);
  EXPECT_EQ(KeyPressCount(record_, 0x1D), 0);
  EXPECT_EQ(KeyPressCount(record_, 0x1C), 0);
}

TEST_F(PressCountsTest, MouseButtonsCountEveryMessageAsBitsAndCounts) {
  for (int i = 0; i < 2; ++i) {
    NoteButtonEvent(record_, 0, true);
    NoteButtonEvent(record_, 0, false);
  }
  NoteButtonEvent(record_, 2, true);  // middle, released in a later frame
  NoteButtonEvent(record_, 3, true);  // no such button
  NoteButtonEvent(record_, -1, false);
  StartPressFrame(record_);
  // Events name a button by index, reads by bit: index 0 is 1 and index 2 is 4, so the mask is 5.
  EXPECT_EQ(ButtonsPressed(record_), 1 | 4);
  EXPECT_EQ(ButtonsReleased(record_), 1);
  EXPECT_EQ(ButtonPressCount(record_, 1), 2);
  EXPECT_EQ(ButtonReleaseCount(record_, 1), 2);
  EXPECT_EQ(ButtonPressCount(record_, 2), 0);
  EXPECT_EQ(ButtonPressCount(record_, 4), 1);
  EXPECT_EQ(ButtonReleaseCount(record_, 4), 0);
  NoteButtonEvent(record_, 2, false);
  StartPressFrame(record_);
  EXPECT_EQ(ButtonsPressed(record_), 0);
  EXPECT_EQ(ButtonsReleased(record_), 4);
}

TEST_F(PressCountsTest, WhatIsNotAKeyOrAButtonReadsMinusOne) {
  for (int code : {-1, 256, INT_MIN, INT_MAX}) {
    EXPECT_EQ(KeyPressCount(record_, code), -1) << code;
    EXPECT_EQ(KeyReleaseCount(record_, code), -1) << code;
  }
  // 3, 5, 6 and 7 combine several button bits; a count is given for a single button only.
  for (int button : {0, 3, 5, 6, 7, 8, -1, INT_MIN}) {
    EXPECT_EQ(ButtonPressCount(record_, button), -1) << button;
    EXPECT_EQ(ButtonReleaseCount(record_, button), -1) << button;
  }
  EXPECT_EQ(KeyPressCount(record_, 255), 0);
}

TEST_F(PressCountsTest, ACountStopsAtTheLargestInt) {
  // The counts are set directly to the limit, so one more event would overflow a plain increment.
  record_.keysComing[0x39].presses = INT_MAX;
  record_.buttonsComing[0].releases = INT_MAX;
  NoteBufferedKeyEvent(record_, 0x39, true);
  NoteButtonEvent(record_, 0, false);
  StartPressFrame(record_);
  EXPECT_EQ(KeyPressCount(record_, 0x39), INT_MAX);
  EXPECT_EQ(ButtonReleaseCount(record_, 1), INT_MAX);
}

}  // namespace
