/*
 * Resizes RGB pictures with one of two methods chosen for the whole picture. When neither side
 * grows, ShrinkPixel averages the source area behind each target pixel. Otherwise BilinearTap
 * picks two neighbours on each axis and the four pixels are blended. Both methods round to the
 * nearest byte by adding 0.5 before truncating.
 */
#include "rgb_picture.h"

#include <algorithm>
#include <cmath>

namespace {

// The share of source pixel i inside the target interval [from, to), in source units.
double Overlap(int i, double from, double to) {
  return std::max(0.0, std::min<double>(i + 1, to) - std::max<double>(i, from));
}

// Weights each source pixel by the area it shares with the target pixel. Going from 3 pixels to 2,
// the first target covers 0 to 1.5 and takes the first pixel whole and half of the second.
void ShrinkPixel(const RgbPicture& source, double x0, double x1, double y0, double y1,
                 std::uint8_t* out) {
  double sum[3] = {0, 0, 0};
  double total = 0;
  // The ceiling minus 1 is the last row touched, and the minimum stops a rounding error in y1 from
  // reaching past the picture.
  const int lastY = std::min(source.height - 1, static_cast<int>(std::ceil(y1)) - 1);
  const int lastX = std::min(source.width - 1, static_cast<int>(std::ceil(x1)) - 1);
  for (int y = static_cast<int>(y0); y <= lastY; ++y) {
    const double wy = Overlap(y, y0, y1);
    for (int x = static_cast<int>(x0); x <= lastX; ++x) {
      const double w = wy * Overlap(x, x0, x1);
      const std::uint8_t* p = source.At(x, y);
      for (int c = 0; c < 3; ++c) sum[c] += w * p[c];
      total += w;
    }
  }
  for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(sum[c] / total + 0.5);
}

// One axis of a bilinear look-up: the two source indices and the weight of the second.
struct Tap {
  int first;
  int second;
  double weight;
};

Tap BilinearTap(int target, int targetSize, int sourceSize) {
  // Lines up pixel centres, not edges. Growing 2 pixels to 4, target 1 falls at 0.25, a quarter of
  // the way from source 0 to 1, while target 0 falls at -0.25 and is clamped to 0.
  const double at = (target + 0.5) * sourceSize / targetSize - 0.5;
  const double clamped = std::clamp(at, 0.0, sourceSize - 1.0);
  const int first = static_cast<int>(clamped);
  // At the far edge both indices name the last pixel, so nothing beyond it is read.
  return {first, std::min(first + 1, sourceSize - 1), clamped - first};
}

}  // namespace

RgbPicture ScaleRgbPicture(const RgbPicture& source, int width, int height) {
  if (source.width == width && source.height == height) return source;
  RgbPicture target(width, height);
  // A picture that shrinks on one axis and grows on the other is interpolated on both.
  const bool shrinking = width <= source.width && height <= source.height;
  const double sx = double(source.width) / width;
  const double sy = double(source.height) / height;
  for (int y = 0; y < height; ++y) {
    const Tap ty = BilinearTap(y, height, source.height);
    for (int x = 0; x < width; ++x) {
      std::uint8_t* out = target.At(x, y);
      if (shrinking) {
        ShrinkPixel(source, x * sx, (x + 1) * sx, y * sy, (y + 1) * sy, out);
        continue;
      }
      const Tap tx = BilinearTap(x, width, source.width);
      for (int c = 0; c < 3; ++c) {
        const double top = source.At(tx.first, ty.first)[c] * (1 - tx.weight) +
                           source.At(tx.second, ty.first)[c] * tx.weight;
        const double bottom = source.At(tx.first, ty.second)[c] * (1 - tx.weight) +
                              source.At(tx.second, ty.second)[c] * tx.weight;
        out[c] = static_cast<std::uint8_t>(top * (1 - ty.weight) + bottom * ty.weight + 0.5);
      }
    }
  }
  return target;
}
