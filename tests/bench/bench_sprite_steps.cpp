// The steps of a bunnymark frame on the Direct3D path, each timed on its own on the performance
// counter: the clear, the N calls that move and draw the sprites, the present and the message
// pump; for sprites on the screen ("3d"), for sprites wholly outside it ("3d-outside": the calls
// without drawing) and for sprites shrunk to one pixel with PutExtendGraph ("3d-pixel": the
// vertices without the pixels). The device renders behind the calls, so what the pixels cost
// shows up in the present, which waits for them. One line
// "steps CASE N CLEAR_MS PUTS_MS FLIP_MS PUMP_MS FRAME_MS" each (means over 200 frames after 40);
// an argument names the one case to run. Asserts nothing.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bunnymark_scene.h"
#include "pelto.h"
#include "win_clock.h"

namespace {

enum class Kind { OnScreen, Outside, OnePixel };

constexpr int kWarmUp = 40;
constexpr int kFrames = 200;

void Run(const char* name, Kind kind) {
  ChangeWindowMode(1);
  SetScreenMode(bunnymark::kWidth, bunnymark::kHeight, 32);
  SetUse3DDrawing(1);
  SetWaitVerticalBlank(0);
  if (InitSystem() == -1) {
    std::printf("steps %s: the system did not start\n", name);
    return;
  }
  const std::vector<std::uint8_t> tga = bunnymark::SpriteTga(1);
  const int graph =
      CreateGraphFromBuffer(tga.data(), static_cast<int>(tga.size()), nullptr, 0, 1, 0);
  if (graph == -1) {
    std::printf("steps %s: the sprite did not load\n", name);
    EndSystem();
    return;
  }
  SetDrawTarget(SCREEN_BACK);
  for (int count : bunnymark::kCounts) {
    std::vector<bunnymark::Sprite> sprites = bunnymark::MakeSprites(count);
    double clear = 0, puts = 0, flip = 0, pump = 0;
    double timedStart = NowMs();
    for (int f = 0; f < kWarmUp + kFrames; ++f) {
      if (f == kWarmUp) clear = puts = flip = pump = 0, timedStart = NowMs();
      const double t0 = NowMs();
      ClearDrawTarget();
      const double t1 = NowMs();
      for (bunnymark::Sprite& s : sprites) {
        bunnymark::Move(&s);
        if (kind == Kind::OnScreen) PutGraph(s.x, s.y, graph, 1);
        if (kind == Kind::Outside) PutGraph(s.x - 1000, s.y, graph, 1);
        if (kind == Kind::OnePixel) PutExtendGraph(s.x, s.y, s.x + 1, s.y + 1, graph, 1);
      }
      const double t2 = NowMs();
      FlipScreen();
      const double t3 = NowMs();
      clear += t1 - t0, puts += t2 - t1, flip += t3 - t2;
      const bool quit = ProcessMessage() != 0;
      pump += NowMs() - t3;
      if (quit) {
        EndSystem();
        return;
      }
    }
    const double frame = (NowMs() - timedStart) / kFrames;
    std::printf("steps %s %d %.3f %.3f %.3f %.3f %.3f\n", name, count, clear / kFrames,
                puts / kFrames, flip / kFrames, pump / kFrames, frame);
    std::fflush(stdout);
    if (frame > bunnymark::kGiveUpMs) break;
  }
  EndSystem();
}

}  // namespace

int main(int argc, char** argv) {
  SetLogOutputFlag(0);
  const struct {
    const char* name;
    Kind kind;
  } cases[] = {{"3d", Kind::OnScreen}, {"3d-outside", Kind::Outside}, {"3d-pixel", Kind::OnePixel}};
  for (const auto& c : cases)
    if (argc < 2 || std::strcmp(argv[1], c.name) == 0) Run(c.name, c.kind);
  return 0;
}
