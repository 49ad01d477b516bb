/*
 * Paints the viewer's background in code, pixel by pixel. DrawBackground runs the layers from back
 * to front, and each one paints over what lies beneath it, so their order matters. Colours stay in
 * floating point while they are mixed and become bytes only in Put. Opaque shapes go straight
 * through Put, while soft edges go through Blend, which reads the picture back first. Positions
 * come from kFrameArea and kSceneButton, so the art follows the rectangles the viewer uses.
 */
#include "background_art.h"

#include <algorithm>
#include <cmath>

#include "pixel_font.h"

namespace {

struct Colour {
  double r, g, b;
};

// Linear in t: 0 gives a and 1 gives b, so channels 100 and 200 at 0.25 give 125.
Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Clamping comes before the rounding half is added, so the largest sum is 255.5, which still
// truncates to 255. Coordinates are not checked; the caller must keep them inside the picture.
void Put(RgbPicture* picture, int x, int y, Colour c) {
  std::uint8_t* p = picture->At(x, y);
  p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0, 255.0) + 0.5);
  p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0, 255.0) + 0.5);
  p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0, 255.0) + 0.5);
}

Colour Get(const RgbPicture& picture, int x, int y) {
  const std::uint8_t* p = picture.At(x, y);
  return {double(p[0]), double(p[1]), double(p[2])};
}

// Coverage is the share of the pixel the shape hides. Zero or less leaves the pixel alone and
// anything above 1 counts as opaque, so callers can pass raw distances.
void Blend(RgbPicture* picture, int x, int y, Colour c, double coverage) {
  if (coverage <= 0) return;
  Put(picture, x, y, Mix(Get(*picture, x, y), c, std::min(coverage, 1.0)));
}

// Night-blue gradient, lighter round the frame, with faint diagonal hatching.
void DrawBackdrop(RgbPicture* picture) {
  const Colour top{34, 44, 72}, bottom{10, 12, 22};
  const double glowX = 319, glowY = 239;
  for (int y = 0; y < picture->height; ++y) {
    for (int x = 0; x < picture->width; ++x) {
      // Dividing by height - 1 makes the last row reach the bottom colour exactly.
      Colour c = Mix(top, bottom, double(y) / (picture->height - 1));
      // The glow is an ellipse centred on the middle of kFrameArea. Its share is 0.45 at the
      // centre and about 0.09 at 360 pixels to either side, where the exponent is -1.6.
      const double dx = (x - glowX) / 360, dy = (y - glowY) / 260;
      const double glow = std::exp(-(dx * dx + dy * dy) * 1.6);
      c = Mix(c, Colour{60, 78, 112}, glow * 0.45);
      // Pixels with equal x + y lie on one diagonal, so every seventh diagonal is lightened
      // slightly.
      if ((x + y) % 7 == 0) c = Mix(c, Colour{255, 255, 255}, 0.035);
      Put(picture, x, y, c);
    }
  }
}

// A panel lit from the top left: light edges up and left, dark edges down and right.
void DrawBevel(RgbPicture* picture, PixelRect r, int width, Colour light, Colour dark,
               bool raised) {
  // Each pass draws a one-pixel ring one step further in. The columns come after the rows and so
  // decide the shared corners: top right takes the lower colour, bottom left the upper one.
  for (int i = 0; i < width; ++i) {
    const Colour upper = raised ? light : dark, lower = raised ? dark : light;
    for (int x = r.left + i; x <= r.right - i; ++x) {
      Put(picture, x, r.top + i, upper);
      Put(picture, x, r.bottom - i, lower);
    }
    for (int y = r.top + i; y <= r.bottom - i; ++y) {
      Put(picture, r.left + i, y, upper);
      Put(picture, r.right - i, y, lower);
    }
  }
}

// Both edges are inclusive, and the last row gets the second colour. The max keeps a rectangle of
// one row from dividing by zero.
void FillRect(RgbPicture* picture, PixelRect r, Colour from, Colour to) {
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      Put(picture, x, y, Mix(from, to, double(y - r.top) / std::max(1, r.bottom - r.top)));
}

void DrawTitle(RgbPicture* picture) {
  const int left = kFrameArea.left, top = 30, scale = 4;
  const std::uint8_t shadow[3] = {6, 8, 16};
  const std::uint8_t ink[3] = {236, 228, 204};
  // The shadow is drawn first, 3 pixels right and down, so that the title covers most of it.
  DrawPixelText(picture, left + 3, top + 3, scale, "VORREL", shadow);
  DrawPixelText(picture, left, top, scale, "VORREL", ink);
  const char* subtitle = "PICTURE SCENE VIEWER";
  const std::uint8_t soft[3] = {150, 170, 205};
  // Right-aligned to the frame. The 14-pixel subtitle starts 14 rows below the 28-pixel title's
  // top, so both end on the same row.
  DrawPixelText(picture, kFrameArea.right - PixelTextWidth(subtitle, 2),
                top + (kGlyphHeight * scale - kGlyphHeight * 2), 2, subtitle, soft);
  // A thin gold rule under the title.
  for (int x = kFrameArea.left; x <= kFrameArea.right; ++x) {
    const double t = double(x - kFrameArea.left) / (kFrameArea.right - kFrameArea.left);
    // The sine is 0 at both ends and 1 in the middle, so the rule's coverage runs from 0.35 up to
    // 1 and back.
    const double fade = std::sin(t * 3.14159265358979);
    Blend(picture, x, 70, Colour{214, 176, 92}, 0.35 + 0.65 * fade);
  }
}

// A carved frame round the scene; the scene area itself is black until a frame covers it.
void DrawSceneFrame(RgbPicture* picture) {
  // The frame is 9 pixels wide on each side: a raised bevel of 3, a flat band of 3 and a sunken
  // bevel of 3 that ends right at the scene area.
  const PixelRect outer = {kFrameArea.left - 9, kFrameArea.top - 9, kFrameArea.right + 9,
                           kFrameArea.bottom + 9};
  FillRect(picture, outer, Colour{70, 74, 86}, Colour{40, 42, 52});
  DrawBevel(picture, outer, 3, Colour{150, 156, 172}, Colour{16, 18, 26}, true);
  const PixelRect inner = {kFrameArea.left - 3, kFrameArea.top - 3, kFrameArea.right + 3,
                           kFrameArea.bottom + 3};
  DrawBevel(picture, inner, 3, Colour{130, 136, 150}, Colour{12, 14, 20}, false);
  FillRect(picture, kFrameArea, Colour{0, 0, 0}, Colour{0, 0, 0});
}

// Two arcs of arrows chasing each other: "load again".
void DrawReloadIcon(RgbPicture* picture, double cx, double cy, double radius, Colour ink) {
  const double pi = 3.14159265358979;
  const double thickness = 1.6;
  // The margin of 6 leaves room for the arrow heads, which reach up to 5.5 pixels past the arc
  // ends.
  for (int y = int(cy - radius - 6); y <= int(cy + radius + 6); ++y) {
    for (int x = int(cx - radius - 6); x <= int(cx + radius + 6); ++x) {
      const double dx = x - cx, dy = y - cy;
      const double angle = std::atan2(dy, dx);  // clockwise on screen from +x
      const double fromRing = std::fabs(std::sqrt(dx * dx + dy * dy) - radius);
      // Each half of the ring leaves a gap of 40 degrees before the other begins.
      const double inHalf = std::fmod(angle + 2 * pi, pi);
      // The angle was folded into one half turn, so this one test shapes both arcs.
      const bool onArc = inHalf > 0.35 && inHalf < pi - 0.05;
      // Coverage is full up to 1.1 pixels from the ring's centre line and fades to nothing at 2.1.
      double coverage = onArc ? thickness + 0.5 - fromRing : 0;
      // Arrow heads at the clockwise end of each arc, pointing clockwise.
      for (int half = 0; half < 2; ++half) {
        const double end = half * pi + pi - 0.05;
        const double ex = cx + std::cos(end) * radius, ey = cy + std::sin(end) * radius;
        const double tx = -std::sin(end), ty = std::cos(end);  // clockwise direction
        // Splits the offset from the arc's end into distance along the tangent and distance
        // sideways from it.
        const double along = (x - ex) * tx + (y - ey) * ty;
        const double across = std::fabs((x - ex) * ty - (y - ey) * tx);
        // The head narrows from a half-width of about 5 pixels at the arc's end to its tip at 5.5.
        // Taking the maximum joins head and arc without blending the ink twice.
        if (along > -1 && along < 5.5) coverage = std::max(coverage, (5.5 - along) * 0.9 - across + 0.5);
      }
      Blend(picture, x, y, ink, coverage);
    }
  }
}

void DrawSceneButton(RgbPicture* picture) {
  const PixelRect r = kSceneButton;
  // A dark groove round the button, then the raised button face.
  DrawBevel(picture, {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, 1, Colour{4, 5, 10},
            Colour{90, 96, 116}, true);
  FillRect(picture, r, Colour{96, 124, 168}, Colour{44, 62, 98});
  DrawBevel(picture, r, 2, Colour{190, 208, 236}, Colour{20, 28, 48}, true);
  DrawReloadIcon(picture, (r.left + r.right) / 2.0, r.top + 20.5, 10, Colour{246, 240, 220});
  const char* label = "SCENE";
  const std::uint8_t ink[3] = {246, 240, 220};
  // Adding 1 accounts for the inclusive right edge. The label is 29 pixels wide, so it starts at
  // (31 + 109 + 1 - 29) / 2 = 56 and leaves 25 pixels on each side.
  DrawPixelText(picture, (r.left + r.right + 1 - PixelTextWidth(label, 1)) / 2, r.bottom - 16, 1,
                label, ink);
}

}  // namespace

RgbPicture DrawBackground() {
  RgbPicture picture(kBackgroundWidth, kBackgroundHeight);
  DrawBackdrop(&picture);
  DrawTitle(&picture);
  DrawSceneFrame(&picture);
  DrawSceneButton(&picture);
  return picture;
}
