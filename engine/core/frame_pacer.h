// The target frame rate: FlipScreen holds each frame back until its place on a timeline of equal
// steps that starts at the first frame, so that frames come at the rate on average without
// drift. The wait sleeps and looks at the clock only for its last moments. Platform-free: the
// clock and the sleep are handed in.
#pragma once
#include <cstdint>

struct PaceClock {
  void* context;
  std::int64_t (*nowUs)(void* context);
  void (*sleepMs)(void* context, unsigned int ms);  // 0 gives up the rest of the time slice
};

struct FramePacer {
  int targetRate;         // frames a second; 0 for none
  int started;            // the timeline has begun
  std::int64_t originUs;  // the timeline's start
  std::int64_t frame;     // frames since its start
};

extern FramePacer g_framePacer;

// The most a target may ask: above it a frame is too short for a millisecond sleep.
constexpr int kMaxTargetFrameRate = 240;
// The wait sleeps in whole milliseconds, leaving at least this for sleeps that come back late,
// then yields until the frame's time: it watches the clock for less than this and a millisecond.
constexpr std::int64_t kPaceYieldUs = 1500;

// Sleeps until the clock reads `untilUs`: in whole milliseconds while more than kPaceYieldUs and
// a millisecond are left, then yielding.
void SleepUntilUs(const PaceClock& clock, std::int64_t untilUs);

// Returns once the frame's time has come. The first frame after a start or a change of rate goes
// at once and starts the timeline; a frame more than one step late starts it again at itself,
// so a program that stalled does not catch up with a burst of frames; one less late goes at once
// and the next keeps to the timeline.
void PaceFrame(FramePacer* pacer, const PaceClock& clock);

// The body of the public SetTargetFrameRate: 0 to kMaxTargetFrameRate, else -1 and nothing
// changes. The timeline starts again at the next frame.
int SetTargetFrameRateBody(int framesPerSecond);
