#include "core/frame_pacer.h"

FramePacer g_framePacer;

namespace {

// The frame's time on the timeline, exact for any count: frame x 10^6 / rate, rounded down.
std::int64_t DueUs(const FramePacer& pacer) {
  const std::int64_t rate = pacer.targetRate;
  return pacer.originUs + pacer.frame / rate * 1000000 + pacer.frame % rate * 1000000 / rate;
}

void StartTimeline(FramePacer* pacer, std::int64_t now) {
  pacer->started = 1;
  pacer->originUs = now;
  pacer->frame = 0;
}

}  // namespace

void PaceFrame(FramePacer* pacer, const PaceClock& clock) {
  if (pacer->targetRate <= 0) {
    pacer->started = 0;
    return;
  }
  std::int64_t now = clock.nowUs(clock.context);
  if (!pacer->started) return StartTimeline(pacer, now);
  ++pacer->frame;
  const std::int64_t due = DueUs(*pacer);
  const std::int64_t step = 1000000 / pacer->targetRate;
  if (now - due > step) return StartTimeline(pacer, now);
  SleepUntilUs(clock, due);
}

void SleepUntilUs(const PaceClock& clock, std::int64_t untilUs) {
  std::int64_t now = clock.nowUs(clock.context);
  // Sleeps come back late by up to a tick of the system's timer, so each one leaves
  // kPaceYieldUs of the wait for the clock to be watched.
  while (untilUs - now >= kPaceYieldUs + 1000) {
    clock.sleepMs(clock.context, static_cast<unsigned int>((untilUs - now - kPaceYieldUs) / 1000));
    now = clock.nowUs(clock.context);
  }
  while (now < untilUs) {
    clock.sleepMs(clock.context, 0);
    now = clock.nowUs(clock.context);
  }
}

int SetTargetFrameRateBody(int framesPerSecond) {
  if (framesPerSecond < 0 || framesPerSecond > kMaxTargetFrameRate) return -1;
  g_framePacer.targetRate = framesPerSecond;
  g_framePacer.started = 0;
  return 0;
}
