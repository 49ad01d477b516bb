/*
 * Checks small display rules against known results: frame time and lead time, the choice of copy
 * method, the pause after a mode change, the present rectangle, the alpha file name and the
 * default palette. The frame time tests run MeasureFrameTime against SimulatedDisplay, whose clock
 * moves only when the probe's callbacks are called. The callbacks share that one object through
 * the probe's context pointer, so a test can read afterwards how much simulated time the measuring
 * took.
 */
#include "draw2d/display_rules.h"

#include <gtest/gtest.h>

#include <cstring>

#include "draw2d/default_palette.h"
#include "image/alpha_file_name.h"

namespace {

// A pair that begins with an earlier sample wins. Without a pair the second argument comes back,
// so -1 stays unknown and 16 stays 16.
TEST(FrameTime, FirstEqualPairOfASeriesGivesTheFrameTime) {
  struct Case {
    int samples[kFrameSamples];
    int current;
    int expected;
  };
  const Case cases[] = {
      {{16, 17, 17, 16}, -1, 16},  // the pair (0, 3) comes before (1, 2)
      {{17, 16, 16, 15}, -1, 16}, {{20, 16, 18, 20}, -1, 20},
      {{14, 15, 16, 17}, -1, -1},  // all different: the value stays
      {{14, 15, 16, 17}, 16, 16},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameTimeFromSamples(c.samples, c.current), c.expected);
}

TEST(FrameTime, LeadTimeIsTwoThirdsOfAFrameLessFourTruncated) {
  EXPECT_EQ(VSyncLeadTimeFor(16), 9);
  EXPECT_EQ(VSyncLeadTimeFor(17), 10);
  EXPECT_EQ(VSyncLeadTimeFor(1), 0);  // (2 - 4) / 3 truncates toward zero
  // Unknown passes through as -1; the formula alone would give (-2 - 4) / 3 = -2.
  EXPECT_EQ(VSyncLeadTimeFor(-1), -1);
}

// A display whose refresh k lasts `period` + k x `growth` ms, the last `blank` ms of each in the
// vertical blank, with 500 scan lines; every look at the display or the clock takes `step` ms.
struct SimulatedDisplay {
  double now = 0;
  double period = 16.7;
  double growth = 0;
  double blank = 1.2;
  double step = 0.05;
  bool frozen = false;  // a display whose status never changes

  // Where the current refresh stands, and how long it lasts.
  void Refresh(double* phase, double* length) const {
    double start = 0;
    // The loop has no bound of its own. It ends because the durations used here are positive, so
    // start passes now. With the default period and now = 20, refresh 0 ends at 16.7 and refresh 1
    // gives a phase of 3.3.
    for (int k = 0;; ++k) {
      const double duration = period + k * growth;
      if (now < start + duration) {
        *phase = now - start;
        *length = duration;
        return;
      }
      start += duration;
    }
  }
  static SimulatedDisplay& Of(void* context) { return *static_cast<SimulatedDisplay*>(context); }
  static bool InBlank(void* context) {
    SimulatedDisplay& d = Of(context);
    // The clock moves before the look, so a caller that polls in a loop makes progress; the other
    // two callbacks do the same.
    d.now += d.step;
    double phase = 0;
    double length = 0;
    d.Refresh(&phase, &length);
    return !d.frozen && phase >= length - d.blank;
  }
  static std::uint32_t ScanLine(void* context) {
    SimulatedDisplay& d = Of(context);
    d.now += d.step;
    double phase = 0;
    double length = 0;
    d.Refresh(&phase, &length);
    // phase is below length, so the line stays within 0 to 499; half a refresh gives 250.
    return d.frozen ? 0 : static_cast<std::uint32_t>(phase / length * 500);
  }
  static std::uint32_t Now(void* context) {
    SimulatedDisplay& d = Of(context);
    d.now += d.step;
    return static_cast<std::uint32_t>(d.now);
  }
  // The probe keeps a plain pointer to this object, which must outlive it.
  RefreshProbe Probe() { return RefreshProbe{this, InBlank, ScanLine, Now}; }
};

// A refresh of 16.7 ms seen through a clock of whole ms gives samples of 16 or 17, so four of them
// hold an equal pair and the first series is enough.
TEST(FrameTime, MeasuresTheRefreshOfADisplay) {
  SimulatedDisplay display;
  const FrameTimeMeasure measure = MeasureFrameTime(display.Probe());
  EXPECT_GE(measure.frameTime, 16);
  EXPECT_LE(measure.frameTime, 17);
  EXPECT_EQ(measure.series, 1);
}

TEST(FrameTime, SamplesThatNeverRepeatLeaveItUnknownAfterFiveSeries) {
  SimulatedDisplay display;
  display.period = 10;
  display.growth = 1.5;  // no two refreshes last the same whole number of ms
  // Looks 0.01 ms apart keep the polling error small beside the 1.5 ms of growth.
  display.step = 0.01;
  const FrameTimeMeasure measure = MeasureFrameTime(display.Probe());
  EXPECT_EQ(measure.frameTime, -1);
  EXPECT_EQ(measure.series, kFrameSeries);
  EXPECT_EQ(VSyncLeadTimeFor(measure.frameTime), -1);
}

TEST(FrameTime, ADisplayThatNeverChangesEndsUnknownInBoundedTime) {
  SimulatedDisplay display;
  display.frozen = true;
  // Each callback adds 1 ms, so display.now also counts the calls made, and the bound below limits
  // both.
  display.step = 1;
  const FrameTimeMeasure measure = MeasureFrameTime(display.Probe());
  EXPECT_EQ(measure.frameTime, -1);
  EXPECT_EQ(measure.series, kFrameSeries);
  EXPECT_LT(display.now, 3.0 * (4 + kFrameSeries * kFrameSamples) * kRefreshPollLimitMs);
}

TEST(CopySpeed, BitBltIsChosenUnlessStrictlySlower) {
  EXPECT_EQ(ChooseBitBltForCopy(100, 100), 1);
  EXPECT_EQ(ChooseBitBltForCopy(99, 100), 1);
  EXPECT_EQ(ChooseBitBltForCopy(101, 100), 0);
}

TEST(ModeChangeThrottle, WaitsUntil2060MsAfterARecentChange) {
  EXPECT_EQ(ModeChangeSleepMs(5000, 0), 60u);       // none yet
  EXPECT_EQ(ModeChangeSleepMs(5000, 4000), 1060u);  // 1000 ms ago
  EXPECT_EQ(ModeChangeSleepMs(5000, 3001), 61u);
  EXPECT_EQ(ModeChangeSleepMs(5000, 3000), 60u);        // 2000 ms ago: no longer recent
  // Unsigned subtraction gives 5 - 0xFFFFFFF0 = 21 ms, and 2060 - 21 = 2039.
  EXPECT_EQ(ModeChangeSleepMs(5, 0xFFFFFFF0u), 2039u);  // across the clock's wrap
}

TEST(PresentRectangle, ScalesTheScreenAtTheClientOrigin) {
  const PixelRect scaled = PresentRectangle(30, 40, 640, 480, 1.5);
  EXPECT_EQ(scaled.left, 30);
  EXPECT_EQ(scaled.top, 40);
  EXPECT_EQ(scaled.right - scaled.left, 960);
  EXPECT_EQ(scaled.bottom - scaled.top, 720);
  // A scale of zero or less counts as 1.
  for (double scale : {0.0, -2.0}) {
    const PixelRect plain = PresentRectangle(0, 0, 640, 480, scale);
    EXPECT_EQ(plain.right, 640);
    EXPECT_EQ(plain.bottom, 480);
  }
  EXPECT_EQ(PresentRectangle(0, 0, 641, 481, 0.5).right, 320);  // cut toward zero
}

TEST(AlphaFileName, AUnderscoreAGoesInFrontOfTheLastDot) {
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"data\\Sum\\3.jpg", "data\\Sum\\3_a.jpg"},
      {"data\\Vorrelback.png", "data\\Vorrelback_a.png"},
      {"picture", "picture_a"},
      {"a.b\\picture", "a_a.b\\picture"},  // the last dot of the whole name, folders included
      {"x.tar.gz", "x.tar_a.gz"},
      {"", "_a"},
  };
  for (const Case& c : cases) {
    char out[kAlphaFileNameSize];
    ASSERT_TRUE(MakeAlphaFileName(c.name, out)) << c.name;
    EXPECT_STREQ(out, c.expected);
  }
}

TEST(AlphaFileName, ANameThatWouldNotFitGivesNone) {
  char out[kAlphaFileNameSize];
  // The name, the two characters of _a and the terminator fill the buffer exactly: size - 3 + 2 +
  // 1.
  std::string longest(kAlphaFileNameSize - 3, 'x');
  EXPECT_TRUE(MakeAlphaFileName(longest.c_str(), out));
  EXPECT_EQ(std::strlen(out), kAlphaFileNameSize - 1);
  longest += 'x';
  EXPECT_FALSE(MakeAlphaFileName(longest.c_str(), out));
  EXPECT_STREQ(out, "");
}

TEST(DefaultPalette, RunsFromBlackToWhiteWithItsFixedEntries) {
  const auto same = [](const PaletteColor& c, int r, int g, int b) {
    return c.red == r && c.green == g && c.blue == b;
  };
  EXPECT_TRUE(same(kDefaultPalette[0], 0, 0, 0));
  EXPECT_TRUE(same(kDefaultPalette[1], 14, 0, 0));
  EXPECT_TRUE(same(kDefaultPalette[2], 0, 7, 28));
  EXPECT_TRUE(same(kDefaultPalette[16], 0, 0, 139));
  EXPECT_TRUE(same(kDefaultPalette[255], 255, 255, 255));
  const auto luma = [](const PaletteColor& c) {
    // Brightness in thousandths, so whole numbers are enough: white gives 255000.
    return 299 * c.red + 587 * c.green + 114 * c.blue;
  };
  EXPECT_LT(luma(kDefaultPalette[64]), luma(kDefaultPalette[128]));
  EXPECT_LT(luma(kDefaultPalette[128]), luma(kDefaultPalette[192]));
}

}  // namespace
