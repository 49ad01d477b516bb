// bench_bunnymark's program over SDL2, native: the same sprite, the same N sprites moving the same
// way, each drawn with SDL_RenderCopy after a clear, then SDL_RenderPresent without vsync, on a
// 640x480 window. Prints the mean frame time over frames 60-360 for each N with SDL's software
// renderer and with its default renderer, one line "bunnymark CASE N MS" each (the default
// renderer's name on a line of its own). Needs DISPLAY; tests/bench/bunnymark.sh gives it the
// virtual display the Wine program ran on. SDL2 is this benchmark's yardstick only.
#include <SDL.h>

#include <cstdio>
#include <vector>

#include "bench_clock.h"
#include "bunnymark_scene.h"

namespace {

struct Case {
  const char* name;
  Uint32 rendererFlags;
};

double NowMs() { return Now() * 1000.0; }

bool Quit() {
  SDL_Event event;
  bool quit = false;
  while (SDL_PollEvent(&event))
    if (event.type == SDL_QUIT) quit = true;
  return quit;
}

void DrawFrame(SDL_Renderer* renderer, SDL_Texture* sprite,
               std::vector<bunnymark::Sprite>* sprites) {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  for (bunnymark::Sprite& s : *sprites) {
    bunnymark::Move(&s);
    const SDL_Rect dest{s.x, s.y, bunnymark::kSprite, bunnymark::kSprite};
    SDL_RenderCopy(renderer, sprite, nullptr, &dest);
  }
  SDL_RenderPresent(renderer);
}

bool RunCase(const Case& c) {
  SDL_Window* window = SDL_CreateWindow("bunnymark", SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, bunnymark::kWidth,
                                        bunnymark::kHeight, 0);
  if (!window) return false;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, c.rendererFlags);
  if (!renderer) {
    SDL_DestroyWindow(window);
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  std::printf("renderer %s %s\n", c.name, info.name);
  std::vector<std::uint8_t> rgba = bunnymark::SpritePixels();
  SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(
      rgba.data(), bunnymark::kSprite, bunnymark::kSprite, 32, bunnymark::kSprite * 4,
      SDL_PIXELFORMAT_ABGR8888);  // R, G, B, A in memory order on a little-endian machine
  SDL_Texture* sprite = pixels ? SDL_CreateTextureFromSurface(renderer, pixels) : nullptr;
  if (pixels) SDL_FreeSurface(pixels);
  bool ok = sprite != nullptr;
  if (ok) {
    SDL_SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND);
    for (int count : bunnymark::kCounts) {
      bool sampled = false;
      const double ms = bunnymark::TimeCount(
          count,
          [&](std::vector<bunnymark::Sprite>* sprites) { DrawFrame(renderer, sprite, sprites); },
          Quit, NowMs, &sampled);
      if (ms < 0) break;
      std::printf("bunnymark %s %d %.3f%s\n", c.name, count, ms,
                  sampled ? " (frames 0-10)" : "");
      std::fflush(stdout);
      if (ms > bunnymark::kGiveUpMs) break;
    }
    SDL_DestroyTexture(sprite);
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  return ok;
}

}  // namespace

int main() {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("bunnymark: SDL did not start: %s\n", SDL_GetError());
    return 1;
  }
  const Case cases[] = {{"sdl-software", SDL_RENDERER_SOFTWARE}, {"sdl-default", 0}};
  int result = 0;
  for (const Case& c : cases)
    if (!RunCase(c)) {
      std::printf("bunnymark %s: the renderer did not start: %s\n", c.name, SDL_GetError());
      result = 1;
    }
  SDL_Quit();
  return result;
}
