// What both sides of bench_bunnymark draw: a 32x32 sprite with a soft-edged alpha channel and N of
// them moving across a 640x480 screen, bouncing off its edges, the same walk on both sides.
// Platform-free; the Pelto program and the SDL2 program include it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bunnymark {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSprite = 32;
constexpr int kCounts[] = {100, 1000, 5000, 20000};
// Frames 60 to 360 are timed; the first 60 bring the drawing up to speed.
constexpr int kWarmUpFrames = 60;
constexpr int kTimedFrames = 300;
// A count whose frames already take this long is not followed by larger ones.
constexpr double kGiveUpMs = 100.0;

// The sprite as 8-bit R, G, B, A a pixel, row by row: a disc coloured by its angle, its alpha
// falling from opaque at the middle to nothing at the rim, the corners transparent.
inline std::vector<std::uint8_t> SpritePixels() {
  std::vector<std::uint8_t> rgba(kSprite * kSprite * 4);
  for (int y = 0; y < kSprite; ++y)
    for (int x = 0; x < kSprite; ++x) {
      const int dx = 2 * x + 1 - kSprite;
      const int dy = 2 * y + 1 - kSprite;
      const int d2 = dx * dx + dy * dy;  // up to kSprite^2 at the rim
      const int r2 = kSprite * kSprite;
      std::uint8_t* p = &rgba[(y * kSprite + x) * 4];
      p[0] = static_cast<std::uint8_t>(128 + dx * 4);
      p[1] = static_cast<std::uint8_t>(128 + dy * 4);
      p[2] = static_cast<std::uint8_t>(255 - d2 * 200 / r2 / 2);
      p[3] = static_cast<std::uint8_t>(d2 >= r2 ? 0 : 255 - d2 * 255 / r2);
    }
  return rgba;
}

// The sprite as a TGA, top row first, for Pelto's CreateGraphFromBuffer: 32 bits with its alpha,
// or 24 bits with the pixels outside its disc black, the transparent colour.
inline std::vector<std::uint8_t> SpriteTga(int alpha) {
  const std::vector<std::uint8_t> rgba = SpritePixels();
  std::vector<std::uint8_t> tga(18, 0);
  tga[2] = 2;  // uncompressed true colour
  tga[12] = kSprite;
  tga[14] = kSprite;
  tga[16] = alpha ? 32 : 24;
  tga[17] = alpha ? 0x28 : 0x20;  // 8 alpha bits or none, top-left origin
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const bool out = rgba[i + 3] == 0;
    for (int c : {2, 1, 0}) tga.push_back(!alpha && out ? 0 : rgba[i + c]);
    if (alpha) tga.push_back(rgba[i + 3]);
  }
  return tga;
}

struct Sprite {
  int x, y, dx, dy;
};

// N sprites at places and speeds from a fixed sequence.
inline std::vector<Sprite> MakeSprites(int count) {
  std::vector<Sprite> sprites(count);
  std::uint32_t seed = 12345;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  for (Sprite& s : sprites) {
    s.x = next(kWidth - kSprite);
    s.y = next(kHeight - kSprite);
    s.dx = next(7) - 3;
    s.dy = next(7) - 3;
    if (s.dx == 0) s.dx = 1;
  }
  return sprites;
}

inline void Move(Sprite* s) {
  s->x += s->dx;
  s->y += s->dy;
  if (s->x < 0 || s->x > kWidth - kSprite) s->dx = -s->dx, s->x += 2 * s->dx;
  if (s->y < 0 || s->y > kHeight - kSprite) s->dy = -s->dy, s->y += 2 * s->dy;
}

// The mean time in ms of the timed frames of `count` sprites, drawn by frame(&sprites) with the
// clock nowMs(); -1 when quit() says the program was told to end. A count whose first ten frames
// already take kGiveUpMs each is timed over those ten alone (*sampled set).
template <class Frame, class Quit, class Clock>
double TimeCount(int count, Frame frame, Quit quit, Clock nowMs, bool* sampled) {
  std::vector<Sprite> sprites = MakeSprites(count);
  *sampled = false;
  double start = nowMs();
  for (int i = 0; i < kWarmUpFrames + kTimedFrames; ++i) {
    if (i == 10 && (nowMs() - start) / 10 > kGiveUpMs) {
      *sampled = true;
      return (nowMs() - start) / 10;
    }
    if (i == kWarmUpFrames) start = nowMs();
    if (quit()) return -1;
    frame(&sprites);
  }
  return (nowMs() - start) / kTimedFrames;
}

}  // namespace bunnymark
