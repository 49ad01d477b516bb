// A sprite benchmark as a game programmer writes it: N sprites of 32x32 with an alpha channel
// moved every frame, each drawn with PutGraph onto the back screen after a clear, then
// FlipScreen without the vertical-blank wait. Prints the mean frame time over frames 60-360 for
// each N on the Direct3D path, on the 2D side and on the 2D side with BLEND_ALPHA 128, one line
// "bunnymark CASE N MS" each; then the 2D side's hardware copies, the same sprite without its
// alpha channel, keyed ("2d-keyed"). tests/bench/bunnymark.sh runs it beside the same program over SDL2
// (bench_bunnymark_sdl.cpp) and compares. Asserts nothing.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bunnymark_scene.h"
#include "pelto.h"
#include "win_clock.h"

namespace {

struct Case {
  const char* name;
  int use3D;
  int blendMode;
  int blendParam;
  int alpha;  // 0: the sprite without its alpha channel, keyed by the transparent colour
};

void DrawFrame(int graph, std::vector<bunnymark::Sprite>* sprites) {
  ClearDrawTarget();
  for (bunnymark::Sprite& s : *sprites) {
    bunnymark::Move(&s);
    PutGraph(s.x, s.y, graph, 1);
  }
  FlipScreen();
}

bool RunCase(const Case& c) {
  ChangeWindowMode(1);
  SetScreenMode(bunnymark::kWidth, bunnymark::kHeight, 32);
  SetUse3DDrawing(c.use3D);
  SetWaitVerticalBlank(0);
  if (InitSystem() == -1) return false;
  SetTransparentColor(0, 0, 0);
  const std::vector<std::uint8_t> tga = bunnymark::SpriteTga(c.alpha);
  const int graph =
      CreateGraphFromBuffer(tga.data(), static_cast<int>(tga.size()), nullptr, 0, 1, 0);
  if (graph == -1) {
    EndSystem();
    return false;
  }
  SetDrawTarget(SCREEN_BACK);
  SetBlendMode(c.blendMode, c.blendParam);
  for (int count : bunnymark::kCounts) {
    bool sampled = false;
    const double ms = bunnymark::TimeCount(
        count, [graph](std::vector<bunnymark::Sprite>* sprites) { DrawFrame(graph, sprites); },
        [] { return ProcessMessage() != 0; }, NowMs, &sampled);
    if (ms < 0) break;
    std::printf("bunnymark %s %d %.3f%s\n", c.name, count, ms, sampled ? " (frames 0-10)" : "");
    std::fflush(stdout);
    if (ms > bunnymark::kGiveUpMs) break;
  }
  EndSystem();
  return true;
}

}  // namespace

// An argument names the one case to run (for profiling one path); none runs them all.
int main(int argc, char** argv) {
  SetLogOutputFlag(0);
  const Case cases[] = {{"3d", 1, BLEND_NONE, 0, 1},
                        {"2d", 0, BLEND_NONE, 0, 1},
                        {"2d-alpha128", 0, BLEND_ALPHA, 128, 1},
                        {"2d-keyed", 0, BLEND_NONE, 0, 0}};
  for (const Case& c : cases)
    if ((argc < 2 || std::strcmp(argv[1], c.name) == 0) && !RunCase(c)) {
      std::printf("bunnymark %s: the system or the sprite did not start\n", c.name);
      return 1;
    }
  return 0;
}
