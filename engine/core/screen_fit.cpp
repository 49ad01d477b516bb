#include "core/screen_fit.h"

#include <climits>
#include <cstdint>

namespace {

// Division that rounds toward minus infinity, for points left of or above the placed screen.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

FitRect FitScreenInto(int left, int top, int width, int height, int screenWidth, int screenHeight) {
  if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0)
    return FitRect{left, top, left, top};
  // Width-limited when width / height <= screenWidth / screenHeight, compared without division.
  std::int64_t placedWidth = width;
  std::int64_t placedHeight = height;
  if (std::int64_t{width} * screenHeight <= std::int64_t{height} * screenWidth)
    placedHeight = std::int64_t{screenHeight} * width / screenWidth;
  else
    placedWidth = std::int64_t{screenWidth} * height / screenHeight;
  const int x = left + static_cast<int>((width - placedWidth) / 2);
  const int y = top + static_cast<int>((height - placedHeight) / 2);
  return FitRect{x, y, x + static_cast<int>(placedWidth), y + static_cast<int>(placedHeight)};
}

int ScreenPixelAt(int point, int start, int size, int screenSize) {
  if (size <= 0) return 0;
  // The point's centre, point + 0.5, scaled back: floor((2 (point - start) + 1) screen / 2 size).
  const std::int64_t centre = 2 * (std::int64_t{point} - start) + 1;
  return static_cast<int>(FloorDivide(centre * screenSize, 2 * std::int64_t{size}));
}

int DesktopPointOf(int pixel, int start, int size, int screenSize) {
  if (size <= 0 || screenSize <= 0) return start;
  constexpr std::int64_t kReach = std::int64_t{1} << 24;
  const std::int64_t clamped = pixel < -kReach ? -kReach : pixel > kReach ? kReach : pixel;
  // The span's middle, (pixel + 0.5) size / screen, as a whole point.
  const std::int64_t offset = FloorDivide((2 * clamped + 1) * size, 2 * std::int64_t{screenSize});
  const std::int64_t point = start + offset;
  return static_cast<int>(point < INT_MIN ? INT_MIN : point > INT_MAX ? INT_MAX : point);
}
