// The frame rate a game gets through the public calls: 300 frames of a box and a graph on each
// drawing path, with SetTargetFrameRate(60) and the vertical-blank wait on and off, and with
// the vertical-blank wait alone, beside the pacer a program writes for itself over GetClockMs
// and Sleep with no target set. Prints figures; asserts nothing. Run it with
// PELTO_SCREEN_DEPTH=24 cmake/wine-run.sh.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "pelto.h"
#include "win_clock.h"

namespace {

constexpr int kFrames = 300;

struct PaceCase {
  const char* name;
  int use3D;
  int waitVerticalBlank;
  int target;    // SetTargetFrameRate's
  int ownPacer;  // the program keeps 60 a second itself, over GetClockMs and Sleep
};

struct Measured {
  double framesPerSecond;
  double busyShare;  // the drawing thread's processor time over the wall time
  double longestMs;  // the longest time between two frames
};

// What a program without a target writes: each frame's due time in whole milliseconds from the
// first, slept towards in steps of a millisecond.
void OwnPace(int start, int frame) {
  const int due = start + static_cast<int>(static_cast<std::int64_t>(frame) * 1000 / 60);
  while (GetClockMs() - due < 0) Sleep(1);
}

void DrawFrame(int frame, int graph) {
  ClearDrawTarget();
  PutBox(frame % 500, 100, frame % 500 + 100, 200, MakeColor(255, 128, 0), 1);
  PutGraph(300, frame % 400, graph, 0);
  ProcessMessage();
  FlipScreen();
}

// 300 frames after ten that bring the drawing up to speed; -1 in framesPerSecond when the
// system did not start.
Measured Run(const PaceCase& c) {
  Measured m{-1, 0, 0};
  ChangeWindowMode(1);
  SetUse3DDrawing(c.use3D);
  SetWaitVerticalBlank(c.waitVerticalBlank);
  SetTargetFrameRate(c.target);
  if (InitSystem() == -1) return m;
  const int graph = CreateBlankGraph(64, 64, 0);
  SetDrawTarget(SCREEN_BACK);
  int ownStart = GetClockMs();
  for (int frame = 0; frame < 10; ++frame) {
    if (c.ownPacer) OwnPace(ownStart, frame);
    DrawFrame(frame, graph);
  }
  ownStart = GetClockMs();
  const double start = NowMs();
  const double startBusy = ThreadCpuMs();
  double previous = start;
  for (int frame = 0; frame < kFrames; ++frame) {
    if (c.ownPacer) OwnPace(ownStart, frame + 1);
    DrawFrame(frame, graph);
    const double now = NowMs();
    m.longestMs = std::max(m.longestMs, now - previous);
    previous = now;
  }
  const double wall = NowMs() - start;
  m.framesPerSecond = kFrames * 1000.0 / wall;
  m.busyShare = (ThreadCpuMs() - startBusy) / wall;
  EndSystem();
  return m;
}

}  // namespace

int main() {
  SetLogOutputFlag(0);
  std::printf(
      "%d frames each, beside a program's own pacer over GetClockMs and Sleep (no "
      "target, no blank wait)\n",
      kFrames);
  std::printf("%-31s %8s %6s %9s %10s %11s\n", "case", "fps", "busy", "longest", "peer fps",
              "fps / peer");
  for (int use3D = 1; use3D >= 0; --use3D) {
    const char* path = use3D ? "direct3d" : "software";
    const Measured peer = Run(PaceCase{"own pacer", use3D, 0, 0, 1});
    if (peer.framesPerSecond < 0) {
      std::printf("%s: the system did not start\n", path);
      return 1;
    }
    const PaceCase cases[] = {{"target 60", use3D, 0, 60, 0},
                              {"target 60 + blank wait", use3D, 1, 60, 0},
                              {"blank wait alone", use3D, 1, 0, 0},
                              {"own pacer", use3D, 0, 0, 1}};
    for (const PaceCase& c : cases) {
      const Measured m = c.ownPacer ? peer : Run(c);
      if (m.framesPerSecond < 0) {
        std::printf("%s %s: the system did not start\n", path, c.name);
        return 1;
      }
      std::printf("%s %-22s %8.2f %5.0f%% %7.1fms %10.2f %11.3f\n", path, c.name, m.framesPerSecond,
                  m.busyShare * 100, m.longestMs, peer.framesPerSecond,
                  m.framesPerSecond / peer.framesPerSecond);
    }
  }
  return 0;
}
