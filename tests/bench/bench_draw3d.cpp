// One pass of the viewer and PutGraph of a 400 x 300 graph, on the Direct3D path or (with the
// argument "software") with Direct3D off, so the two paths can be set side by side; then what
// the public call frame adds to a small draw. Wall time
// counts: on the Direct3D path the rendering runs in the driver's threads, outside the main
// thread's CPU time, which is printed beside it.
// Run it with cmake/wine-run.sh from build/win64/app, beside the generated "data" folder.
// Prints figures; asserts nothing.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/lock.h"
#include "draw2d/display.h"
#include "draw3d/direct3d.h"
#include "graphics/draw_target.h"
#include "graphics/graph.h"
#include "pelto.h"
#include "viewer.h"
#include "win_clock.h"

namespace {

// Waits until everything drawn so far has reached the back surface.
void Finish() {
  LockLibrary();
  FlushDrawing3D();
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (SUCCEEDED(g_display.back->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
    g_display.back->Unlock(nullptr);
  UnlockLibrary();
}

}  // namespace

int main(int argc, char** argv) {
  const bool software = argc > 1 && std::strcmp(argv[1], "software") == 0;
  if (software) SetUse3DDrawingBody(0);
  ChangeWindowMode(1);
  SetWindowTitleText("bench_draw3d");
  SetLogOutputFlag(0);
  if (InitSystem() == -1) return 1;
  SetDrawTarget(SCREEN_BACK);
  LockLibrary();
  SetWaitVerticalBlankBody(0);
  const bool textures = g_graphSystem.drawing3D != 0;
  UnlockLibrary();

  int frames[kSceneFrameCount];
  std::fill(std::begin(frames), std::end(frames), -1);
  const int background = LoadGraphFromFile("data\\Vorrelback.png");
  LoadSceneFrames(frames, 6);
  const int pictures[kScenePictureCount] = {};

  for (int i = 0; i < 20; ++i) ViewerPass(frames, background, pictures);
  const int passes = 300;
  double wall = NowMs();
  double cpu = ThreadCpuMs();
  for (int i = 0; i < passes; ++i) ViewerPass(frames, background, pictures);
  wall = (NowMs() - wall) / passes;
  cpu = (ThreadCpuMs() - cpu) / passes;

  // PutGraph of one 400 x 300 frame for two seconds, finished before the clock stops.
  int count = 0;
  const double start = NowMs();
  while (NowMs() - start < 2000.0) {
    for (int i = 0; i < 50; ++i) PutGraph(119, 89, frames[27], 0);
    count += 50;
  }
  Finish();
  const double perSecond = count * 1000.0 / (NowMs() - start);

  std::printf("%s path (graphs in %s): viewer pass %.2f ms wall, %.2f ms CPU of the main "
              "thread; PutGraph 400x300: %.0f per second\n",
              software ? "software" : "Direct3D", textures ? "textures" : "2D surfaces", wall,
              cpu, perSecond);

  // What the public frame (lock, body, unlock) costs beside a small draw: a call whose body only
  // reads the draw target, through the frame and alone; then small draws through the frame. Each
  // the median of five runs.
  const int sprite = CreateBlankGraph(32, 32, 0);
  const unsigned int color = MakeColor(200, 100, 50);
  const auto perCall = [](auto call) {
    double runs[5];
    for (double& run : runs) {
      const int calls = 20000;
      const double t0 = NowMs();
      for (int i = 0; i < calls; ++i) call(i);
      Finish();
      run = (NowMs() - t0) * 1e6 / calls;
    }
    std::sort(std::begin(runs), std::end(runs));
    return runs[2];
  };
  const double framed = perCall([](int) { GetDrawTarget(); });
  LockLibrary();
  const double alone = perCall([](int) { GetDrawTargetBody(); });
  UnlockLibrary();
  const double box = perCall([&](int i) { PutBox(i % 600, 10, i % 600 + 8, 18, color, 1); });
  const double graph = perCall([&](int i) { PutGraph(i % 600, 40, sprite, 0); });
  std::printf("public call frame: %.0f ns (a call that only reads: %.0f ns through the frame, "
              "%.0f ns alone); small draws through it: PutBox 8x8 %.0f ns, PutGraph 32x32 %.0f "
              "ns\n",
              framed - alone, framed, alone, box, graph);
  EndSystem();
  return 0;
}
