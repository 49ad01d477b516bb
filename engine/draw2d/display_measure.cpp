// The two measurements of every mode change: whether surface copies are faster through GDI
// BitBlt or BltFast, and how long one refresh of the display lasts.
#include "core/clock.h"
#include "core/log.h"
#include "draw2d/display.h"
#include "draw2d/display_internal.h"
#include "draw2d/display_rules.h"

namespace {

// Both ways copy the whole screen this many times and their total times are compared, so the two
// loops must run the same number of rounds.
constexpr int kCopyRounds = 8;

bool ProbeInBlank(void*) { return DisplayInVerticalBlank(); }
std::uint32_t ProbeScanLine(void*) { return DisplayScanLine(); }
std::uint32_t ProbeNow(void*) { return GetTimeMs(); }

}  // namespace

// False stands for "not in the blank" as well as for a status that could not be read, so a display
// that cannot answer looks like one that stays outside the blank.
bool DisplayInVerticalBlank() {
  BOOL inBlank = FALSE;
  if (!g_display.directDraw || FAILED(g_display.directDraw->GetVerticalBlankStatus(&inBlank)))
    return false;
  return inBlank != FALSE;
}

std::uint32_t DisplayScanLine() {
  DWORD line = 0;
  if (!g_display.directDraw) return 0;
  const HRESULT result = g_display.directDraw->GetScanLine(&line);
  // During the blank the call answers with its own code; the line is still the one reached.
  if (FAILED(result) && result != DDERR_VERTICALBLANKINPROGRESS) return 0;
  return line;
}

// Both ways copy from the primary to workSurface1, so the screen surfaces must exist before this
// runs.
void MeasureCopySpeed() {
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  RECT whole{0, 0, width, height};

  const std::int64_t bltFastStart = GetTimeUs();
  for (int i = 0; i < kCopyRounds; ++i)
    g_display.workSurface1->BltFast(0, 0, g_display.primary, &whole, 0);
  const double bltFastUs = static_cast<double>(GetTimeUs() - bltFastStart);

  // Without device contexts GDI cannot copy at all.
  double bitBltUs = 1e300;
  HDC workDc = nullptr;
  HDC primaryDc = nullptr;
  // The device contexts are taken before the clock starts, so their cost is not counted. If either
  // is refused, bitBltUs keeps 1e300 and BltFast wins as strictly faster.
  if (SUCCEEDED(g_display.workSurface1->GetDC(&workDc))) {
    if (SUCCEEDED(g_display.primary->GetDC(&primaryDc))) {
      const std::int64_t start = GetTimeUs();
      for (int i = 0; i < kCopyRounds; ++i)
        BitBlt(workDc, 0, 0, width, height, primaryDc, 0, 0, SRCCOPY);
      bitBltUs = static_cast<double>(GetTimeUs() - start);
      g_display.primary->ReleaseDC(primaryDc);
    }
    g_display.workSurface1->ReleaseDC(workDc);
  }

  g_display.useBitBltForCopy = ChooseBitBltForCopy(bitBltUs, bltFastUs);
  WriteLogFormat("サーフェス間転送には %s を使用します",
                 g_display.useBitBltForCopy ? "BitBlt" : "BltFast");
  WriteLogFormat("BitBlt:%.0lfμs   BltFast:%.0lfμs", bitBltUs, bltFastUs);
}

// Needs a live DirectDraw object, since the refresh rate is asked of it without a null check. A
// frame time of 16 ms gives a lead time of (2 x 16 - 4) / 3 = 9 ms; an unknown one gives -1 for
// both.
void MeasureDisplayFrameTime() {
  const RefreshProbe probe{nullptr, ProbeInBlank, ProbeScanLine, ProbeNow};
  const FrameTimeMeasure measure = MeasureFrameTime(probe);
  g_display.frameTime = measure.frameTime;
  if (measure.frameTime != -1)
    WriteLogFormat("１フレーム当たりの時間は %d msecです", measure.frameTime);
  else
    WriteLog("１フレームの時間を正常に取得できませんでした\n");
  // The samples logged are those of the last series run, and they are written even when no series
  // gave a frame time.
  for (int i = 0; i < kFrameSamples; ++i)
    WriteLogFormat("\tTri%02d:%d msec", i, measure.samples[i]);
  g_display.vsyncLeadTime = VSyncLeadTimeFor(measure.frameTime);
  DDSURFACEDESC2 mode{};
  mode.dwSize = sizeof mode;
  g_display.modeRefreshRate = SUCCEEDED(g_display.directDraw->GetDisplayMode(&mode))
                                  ? static_cast<int>(mode.dwRefreshRate)
                                  : 0;
}
