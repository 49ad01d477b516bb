// Many small sprites, where the clip, the plan and the dispatch weigh more than the pixel loop
// that bench_blit measures on whole screens: 10,000 sprites of 32 x 32 a frame at scattered
// places of a 640 x 480 target, some cut by its edges, through the path a graph drawn by the 2D
// side takes below the library lock (the clip and plan, PlanGraphBlit against the draw area; the
// run, RunGraphBlit at the plan's rectangles), against SDL2's software surface blits
// (SDL_BlitSurface) doing the matching operation on the same pixels. Four cases on 5:6:5 and on
// 8:8:8: opaque with a colour key, BlendAlpha 128, the alpha plane, BlendAdd. One line each:
// "CASE FORMAT PELTO_SPRITES_PER_S SDL_SPRITES_PER_S RATIO" (ratio = pelto / SDL), the median of
// several frames.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "../support/color_formats.h"
#include "bench_clock.h"
#include "draw2d/blend_mode.h"
#include "draw2d/blitter.h"
#include "image/color_format.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSprite = 32;
constexpr int kSheetSprites = 8;  // the sheet holds eight sprites side by side
constexpr int kSprites = 10000;
constexpr int kFrames = 9;

enum class Case { kKey, kAlpha128, kAlphaPlane, kAdd };

struct CaseInfo {
  const char* name;
  Case which;
};

const CaseInfo kCases[] = {
    {"key", Case::kKey},
    {"alpha128", Case::kAlpha128},
    {"alphaplane", Case::kAlphaPlane},
    {"add", Case::kAdd},
};

struct Layout {
  const char* name;
  ColorFormat format;
  std::uint32_t sdlFormat;
};

struct Place {
  int x, y, sheetX;
};

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// The sprites: a disc of a colour of its own on the key colour (0), the disc's edge fading in the
// alpha plane. Written in the layout through SDL's own pixel packing, which both sides then read.
struct Sheet {
  SDL_Surface* pixels = nullptr;  // kSheetSprites x 1 sprites in the target's layout, keyed
  SDL_Surface* argb = nullptr;    // the same with the alpha plane as its alpha: SDL's blend source
  std::vector<std::uint8_t> alpha;  // the alpha plane, one byte a pixel

  explicit Sheet(std::uint32_t format) {
    const int width = kSprite * kSheetSprites;
    pixels = SDL_CreateRGBSurfaceWithFormat(0, width, kSprite, 32, format);
    argb = SDL_CreateRGBSurfaceWithFormat(0, width, kSprite, 32, SDL_PIXELFORMAT_ARGB8888);
    alpha.resize(static_cast<std::size_t>(width) * kSprite);
    SDL_LockSurface(pixels);
    SDL_LockSurface(argb);
    for (int y = 0; y < kSprite; ++y)
      for (int x = 0; x < width; ++x) {
        const int sprite = x / kSprite;
        const double dx = x % kSprite - 15.5, dy = y - 15.5;
        const double distance = std::sqrt(dx * dx + dy * dy);
        const std::uint8_t r = static_cast<std::uint8_t>(40 + sprite * 25);
        const std::uint8_t g = static_cast<std::uint8_t>(255 - sprite * 20);
        const std::uint8_t b = static_cast<std::uint8_t>(90 + y * 5);
        const bool inside = distance < 15.0;
        const std::uint8_t a = distance < 12.0 ? 255
                               : inside        ? static_cast<std::uint8_t>((15.0 - distance) * 85)
                                               : 0;
        const std::uint32_t value = inside ? SDL_MapRGB(pixels->format, r, g, b) : 0;
        std::memcpy(static_cast<std::uint8_t*>(pixels->pixels) + y * pixels->pitch +
                        x * pixels->format->BytesPerPixel,
                    &value, pixels->format->BytesPerPixel);
        const std::uint32_t argbValue = SDL_MapRGBA(argb->format, r, g, b, a);
        std::memcpy(static_cast<std::uint8_t*>(argb->pixels) + y * argb->pitch + x * 4, &argbValue,
                    4);
        alpha[static_cast<std::size_t>(y) * width + x] = a;
      }
    SDL_UnlockSurface(argb);
    SDL_UnlockSurface(pixels);
  }
  ~Sheet() {
    SDL_FreeSurface(argb);
    SDL_FreeSurface(pixels);
  }
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;
};

BlitPixels At(SDL_Surface* surface, int x, int y) {
  return BlitPixels{static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch +
                        x * surface->format->BytesPerPixel,
                    surface->pitch};
}

// One frame of Pelto's sprites: every sprite clipped and planned, then run.
void PeltoFrame(const BlitFormat& format, Case which, const std::vector<Place>& places,
                Sheet& sheet, SDL_Surface* target) {
  const BlitBlend blend{which == Case::kAlpha128 ? BlendAlpha
                        : which == Case::kAdd    ? BlendAdd
                                                 : BlendNone,
                        which == Case::kAlpha128 ? 128 : 255, 0xFFFFFF};
  const bool plane = which == Case::kAlphaPlane;
  const int transparent = plane ? 0 : 1;
  const PixelRect area{0, 0, kWidth, kHeight};
  const int alphaPitch = kSprite * kSheetSprites;
  for (const Place& place : places) {
    GraphBlitPlan plan;
    if (!PlanGraphBlit(area, place.x, place.y, place.sheetX, 0, kSprite, kSprite, &plan)) continue;
    const BlitPixels dest = At(target, plan.dest.left, plan.dest.top);
    const std::uint8_t* alpha =
        plane ? sheet.alpha.data() + plan.source.top * alphaPitch + plan.source.left : nullptr;
    RunGraphBlit(format, blend, transparent, 0, plan, dest, dest,
                 At(sheet.pixels, plan.source.left, plan.source.top), alpha, alphaPitch);
  }
}

// The same frame through SDL: the surface's key, alpha modulation or blend mode set once, then
// one SDL_BlitSurface a sprite, which clips against the target.
void SdlFrame(Case which, const std::vector<Place>& places, Sheet& sheet, SDL_Surface* target) {
  SDL_Surface* source = which == Case::kAlphaPlane ? sheet.argb : sheet.pixels;
  for (const Place& place : places) {
    SDL_Rect from{place.sheetX, 0, kSprite, kSprite};
    SDL_Rect to{place.x, place.y, kSprite, kSprite};
    SDL_BlitSurface(source, &from, target, &to);
  }
}

void PrepareSdl(Case which, Sheet& sheet) {
  SDL_SetColorKey(sheet.pixels, which == Case::kAlphaPlane ? SDL_FALSE : SDL_TRUE, 0);
  SDL_SetSurfaceAlphaMod(sheet.pixels, which == Case::kAlpha128 ? 128 : 255);
  SDL_SetSurfaceBlendMode(sheet.pixels, which == Case::kAlpha128 ? SDL_BLENDMODE_BLEND
                                        : which == Case::kAdd    ? SDL_BLENDMODE_ADD
                                                                 : SDL_BLENDMODE_NONE);
  SDL_SetSurfaceBlendMode(sheet.argb, SDL_BLENDMODE_BLEND);
}

}  // namespace

int main() {
  BuildProductTable();
  const Layout layouts[] = {
      {"565", kRgb565, SDL_PIXELFORMAT_RGB565},
      {"888", kXrgb8888, SDL_PIXELFORMAT_RGB888},
  };
  std::mt19937 rng(7);
  std::vector<Place> places(kSprites);
  for (Place& place : places) {
    // Up to half a sprite past each edge, so that some are cut.
    place.x = static_cast<int>(rng() % (kWidth + kSprite)) - kSprite / 2;
    place.y = static_cast<int>(rng() % (kHeight + kSprite)) - kSprite / 2;
    place.sheetX = static_cast<int>(rng() % kSheetSprites) * kSprite;
  }

  std::printf("# %d sprites of %d x %d a frame into %d x %d, sprites/s (median of %d frames)\n",
              kSprites, kSprite, kSprite, kWidth, kHeight, kFrames);
  std::printf("# case format pelto sdl ratio\n");
  for (const CaseInfo& c : kCases) {
    for (const Layout& layout : layouts) {
      Sheet sheet(layout.sdlFormat);
      SDL_Surface* target =
          SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, layout.sdlFormat);
      BlitFormat format;
      ComputeBlitFormat(&layout.format, &format);
      PrepareSdl(c.which, sheet);
      std::vector<double> pelto, sdl;
      for (int frame = 0; frame < kFrames; ++frame) {
        // Each goes first in every other frame, so that both see the machine alike.
        const auto runPelto = [&] {
          SDL_FillRect(target, nullptr, 0);
          const double start = Now();
          PeltoFrame(format, c.which, places, sheet, target);
          pelto.push_back(kSprites / (Now() - start));
        };
        const auto runSdl = [&] {
          SDL_FillRect(target, nullptr, 0);
          const double start = Now();
          SdlFrame(c.which, places, sheet, target);
          sdl.push_back(kSprites / (Now() - start));
        };
        if (frame % 2 == 0) {
          runPelto();
          runSdl();
        } else {
          runSdl();
          runPelto();
        }
      }
      const double p = Median(pelto), s = Median(sdl);
      std::printf("%s %s %.0f %.0f %.2f\n", c.name, layout.name, p, s, p / s);
      std::fflush(stdout);
      SDL_FreeSurface(target);
    }
  }
  return 0;
}
