// The frame rate of a started system through the public calls, on the 24-bit test screen, whose
// refresh Wine reports as 60 a second: with a target of 60, on both drawing paths and with the
// vertical-blank wait on and off, frames come no faster than asked while the drawing thread
// sleeps through most of each wait; the vertical-blank wait alone presents no more than once a
// refresh. A busy machine only slows frames down, so these bounds hold on any machine; the rate
// reached (60 a second over 300 frames) is measured by tests/bench/bench_pace.cpp. These run
// with no other test beside them (tests/CMakeLists.txt).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "draw2d/display.h"
#include "draw3d/device_state.h"
#include "log_fixture.h"
#include "pelto.h"
#include "win_clock.h"
#include "window_state.h"

namespace {

// Enough for a present too many a refresh to show: at most 60.5 a second over 120 frames.
constexpr int kFrames = 120;

struct Measured {
  double framesPerSecond;
  double busyShare;  // the drawing thread's processor time over the wall time
  double longestMs;  // the longest time between two frames
  int late;          // frames that came more than 25 ms after the one before
};

struct FrameRateCase {
  const char* name;
  int use3D;
  int waitVerticalBlank;
  int target;
};

void PrintTo(const FrameRateCase& c, std::ostream* out) { *out << c.name; }

class FrameRateTest : public LogFileTest, public ::testing::WithParamInterface<FrameRateCase> {
 protected:
  void TearDown() override {
    if (g_window.initialised) EndSystem();
    SetTargetFrameRate(0);
    SetWaitVerticalBlank(1);
    SetUse3DDrawing(1);
    LogFileTest::TearDown();
  }

  static void DrawFrame(int frame, int graph) {
    ClearDrawTarget();
    PutBox(frame % 500, 100, frame % 500 + 100, 200, MakeColor(255, 128, 0), 1);
    PutGraph(300, frame % 400, graph, 0);
    ProcessMessage();
    FlipScreen();
  }

  // Frames of a box and a graph, as a game draws them, after a few that bring the drawing up to
  // speed (the device's first draw of a graph takes a few frames' time) and start the timeline.
  static Measured DrawFrames() {
    const int graph = CreateBlankGraph(64, 64, 0);
    EXPECT_NE(graph, -1);
    SetDrawTarget(SCREEN_BACK);
    for (int frame = 0; frame < 10; ++frame) DrawFrame(frame, graph);
    const double start = NowMs();
    const double startBusy = ThreadCpuMs();
    Measured m{0, 0, 0, 0};
    double previous = start;
    for (int frame = 0; frame < kFrames; ++frame) {
      DrawFrame(frame, graph);
      const double now = NowMs();
      m.longestMs = std::max(m.longestMs, now - previous);
      m.late += now - previous > 25;
      previous = now;
    }
    const double wall = NowMs() - start;
    m.framesPerSecond = kFrames * 1000.0 / wall;
    m.busyShare = (ThreadCpuMs() - startBusy) / wall;
    return m;
  }
};

TEST_P(FrameRateTest, FramesComeNoFasterThanAskedWhileTheThreadSleeps) {
  const FrameRateCase& c = GetParam();
  RecordScreenMode({640, 480, 0, 0});
  ChangeWindowMode(1);
  SetUse3DDrawing(c.use3D);
  SetWaitVerticalBlank(c.waitVerticalBlank);
  ASSERT_EQ(SetTargetFrameRate(c.target), 0);
  ASSERT_EQ(InitSystem(), 0);
  if (c.use3D) {
    ASSERT_TRUE(Direct3DPathOn()) << "the Direct3D path did not come up";
  }
  const Measured m = DrawFrames();
  std::printf(
      "%s: %.2f frames a second, drawing thread busy %.0f %% of the time, longest frame %.1f ms, "
      "%d over 25 ms\n",
      c.name, m.framesPerSecond, m.busyShare * 100, m.longestMs, m.late);
  // The target's timeline and the refresh each allow 60 frames a second, and one more over the
  // whole run.
  EXPECT_LE(m.framesPerSecond, 61.0);
  EXPECT_LT(m.busyShare, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FrameRateTest,
    ::testing::Values(FrameRateCase{"Direct3DTarget60", 1, 0, 60},
                      FrameRateCase{"Direct3DTarget60WithTheBlankWait", 1, 1, 60},
                      FrameRateCase{"SoftwareTarget60", 0, 0, 60},
                      FrameRateCase{"SoftwareTarget60WithTheBlankWait", 0, 1, 60},
                      FrameRateCase{"Direct3DTheBlankWaitAlone", 1, 1, 0},
                      FrameRateCase{"SoftwareTheBlankWaitAlone", 0, 1, 0}),
    [](const ::testing::TestParamInfo<FrameRateCase>& info) { return info.param.name; });

}  // namespace
