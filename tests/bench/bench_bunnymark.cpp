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

// The sprite as a TGA, top row first, for CreateGraphFromBuffer: 32 bits with its alpha, or 24
// bits with the pixels outside its disc black, the transparent colour.
std::vector<std::uint8_t> SpriteTga(int alpha) {
  const std::vector<std::uint8_t> rgba = bunnymark::SpritePixels();
  std::vector<std::uint8_t> tga(18, 0);
  tga[2] = 2;  // uncompressed true colour
  tga[12] = bunnymark::kSprite;
  tga[14] = bunnymark::kSprite;
  tga[16] = alpha ? 32 : 24;
  tga[17] = alpha ? 0x28 : 0x20;  // 8 alpha bits or none, top-left origin
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const bool out = rgba[i + 3] == 0;
    for (int c : {2, 1, 0}) tga.push_back(!alpha && out ? 0 : rgba[i + c]);
    if (alpha) tga.push_back(rgba[i + 3]);
  }
  return tga;
}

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
  const std::vector<std::uint8_t> tga = SpriteTga(c.alpha);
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

int main() {
  SetLogOutputFlag(0);
  const Case cases[] = {{"3d", 1, BLEND_NONE, 0, 1},
                        {"2d", 0, BLEND_NONE, 0, 1},
                        {"2d-alpha128", 0, BLEND_ALPHA, 128, 1},
                        {"2d-keyed", 0, BLEND_NONE, 0, 0}};
  for (const Case& c : cases)
    if (!RunCase(c)) {
      std::printf("bunnymark %s: the system or the sprite did not start\n", c.name);
      return 1;
    }
  return 0;
}
