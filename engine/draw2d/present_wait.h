// The wait of a copying present for the vertical blank, as a rule over the display's refresh as
// it reports it. It sleeps in 1 ms steps until the lead time has passed since the last wait
// (about two thirds of a refresh), then asks the platform to block until the blank begins, then
// makes sure of the beginning itself: a platform whose blocking wait returns at once (Wine's) or
// whose status says "in blank" for longer than a blank lasts must still never let two presents
// into one refresh. Platform-free.
#pragma once
#include <cstdint>

struct BlankWaitProbe {
  void* context;
  bool (*inVerticalBlank)(void* context);
  std::uint32_t (*scanLine)(void* context);
  std::int64_t (*nowUs)(void* context);
  void (*sleepMs)(void* context, unsigned int ms);  // 0 gives up the rest of the time slice
  void (*blockUntilBlank)(void* context);           // may return at once
};

struct BlankWaitTiming {
  int frameTime;    // ms per refresh as measured, -1 when unknown
  int leadTime;     // VSyncLeadTime, -1 when unknown
  int screenLines;  // scan lines of the visible screen, 0 when unknown
  int refreshRate;  // refreshes a second as the display mode gives it, 0 when it does not
};

// The refresh taken when the display's mode gives none.
constexpr int kAssumedRefreshRate = 60;
// While the scan line says more than this is left before the blank, the wait sleeps.
constexpr std::int64_t kBlankWatchUs = 3000;

// Waits for the blank the present goes in; *lastWaitUs is the end of the previous wait and
// becomes the end of this one.
// - With the frame time known: the lead sleep; then, when the display is in a blank and a
//   refresh but a millisecond has passed since the last wait, that blank is a new one and the
//   wait ends (the same is asked after the platform's block); else the
//   platform's block, then looks at the display (sleeping while the scan line is far from the
//   blank, yielding between looks near it) until a blank begins after the first look: the status
//   going from outside a blank into one, or the scan line going back between two looks outside
//   blanks (a blank fell between them). A display that shows no beginning within one refresh and
//   a millisecond of the first look ends the wait there.
// - With the frame time unknown the refresh cannot be seen: the wait keeps the presents a
//   refresh of the display mode (kAssumedRefreshRate when it gives none) apart by the clock.
void WaitForPresentBlank(const BlankWaitProbe& probe, const BlankWaitTiming& timing,
                         std::int64_t* lastWaitUs);
