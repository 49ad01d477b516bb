#include "draw2d/present_wait.h"

#include "core/frame_pacer.h"

namespace {

std::int64_t Now(const BlankWaitProbe& p) { return p.nowUs(p.context); }

// How long before the blank the scan line says it is, at most: the visible lines left at the
// refresh's pace, counted as if the blank had no lines of its own.
std::int64_t UsBeforeBlank(const BlankWaitTiming& t, std::uint32_t line) {
  if (t.screenLines <= 0 || line >= static_cast<std::uint32_t>(t.screenLines)) return 0;
  return (t.screenLines - static_cast<std::int64_t>(line)) * t.frameTime * 1000 / t.screenLines;
}

}  // namespace

void WaitForPresentBlank(const BlankWaitProbe& p, const BlankWaitTiming& t,
                         std::int64_t* lastWaitUs) {
  if (t.frameTime <= 0) {
    const int rate = t.refreshRate > 0 ? t.refreshRate : kAssumedRefreshRate;
    SleepUntilUs(PaceClock{p.context, p.nowUs, p.sleepMs}, *lastWaitUs + 1000000 / rate);
    *lastWaitUs = Now(p);
    return;
  }
  const std::int64_t refreshUs = std::int64_t{t.frameTime} * 1000;
  // The lead: sleeping in 1 ms steps until the lead time has passed since the last wait.
  while (t.leadTime > 0 && Now(p) - *lastWaitUs < std::int64_t{t.leadTime} * 1000)
    p.sleepMs(p.context, 1);

  // A blank seen this long after the last wait is not the one that wait ended in; the measured
  // frame time is whole milliseconds, so a millisecond is left for it.
  const auto newBlank = [&](bool inBlank) {
    return inBlank && Now(p) - *lastWaitUs >= refreshUs - 1000;
  };
  if (newBlank(p.inVerticalBlank(p.context))) {
    *lastWaitUs = Now(p);
    return;
  }
  p.blockUntilBlank(p.context);
  const std::int64_t giveUp = Now(p) + refreshUs + 1000;
  std::uint32_t line = p.scanLine(p.context);
  bool inBlank = p.inVerticalBlank(p.context);
  if (newBlank(inBlank)) {
    *lastWaitUs = Now(p);
    return;
  }
  for (;;) {
    const std::int64_t now = Now(p);
    if (now >= giveUp) break;
    if (!inBlank && UsBeforeBlank(t, line) > kBlankWatchUs)
      p.sleepMs(p.context, 1);
    else
      p.sleepMs(p.context, 0);
    const bool nowInBlank = p.inVerticalBlank(p.context);
    const std::uint32_t nowLine = p.scanLine(p.context);
    const bool began = !inBlank && (nowInBlank || nowLine < line);
    inBlank = nowInBlank;
    line = nowLine;
    if (began) break;
  }
  *lastWaitUs = Now(p);
}
