// The written rules of the shapes, evaluated pixel by pixel apart from the rasteriser: which
// pixels a circle, an oval and a triangle cover, filled and as their outline.
#pragma once
#include <cstdint>

namespace shape_rules {

// ((x - cx) / (rx + 1/2))^2 + ((y - cy) / (ry + 1/2))^2 <= 1, times (2rx + 1)^2 (2ry + 1)^2.
inline bool InOval(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy,
                   std::int64_t rx, std::int64_t ry) {
  if (rx < 0 || ry < 0) return false;
  const long double r = 2 * rx + 1, s = 2 * ry + 1, dx = 2 * (x - cx), dy = 2 * (y - cy);
  return dx * dx * s * s + dy * dy * r * r <= r * r * s * s;
}

// The oval less the one a pixel smaller each way; with a radius of 0, the whole oval.
inline bool OnOvalOutline(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy,
                          std::int64_t rx, std::int64_t ry) {
  if (!InOval(x, y, cx, cy, rx, ry)) return false;
  return rx == 0 || ry == 0 || !InOval(x, y, cx, cy, rx - 1, ry - 1);
}

// Inside all three edges, an edge's own line counting for top and left edges.
inline bool InTriangle(std::int64_t px, std::int64_t py, const std::int64_t (&c)[3][2]) {
  const std::int64_t area =
      (c[1][0] - c[0][0]) * (c[2][1] - c[0][1]) - (c[1][1] - c[0][1]) * (c[2][0] - c[0][0]);
  if (area == 0) return false;
  // The edges in the order that puts the inside on their positive side.
  const int order[2][3] = {{0, 1, 2}, {0, 2, 1}};
  const int* o = order[area > 0 ? 0 : 1];
  for (int i = 0; i < 3; ++i) {
    const std::int64_t* a = c[o[i]];
    const std::int64_t* b = c[o[(i + 1) % 3]];
    const std::int64_t dx = b[0] - a[0], dy = b[1] - a[1];
    const std::int64_t e = dx * (py - a[1]) - dy * (px - a[0]);
    const bool topOrLeft = dy < 0 || (dy == 0 && dx > 0);
    if (e < 0 || (e == 0 && !topOrLeft)) return false;
  }
  return true;
}

// The filled triangle's pixels with a neighbour outside it.
inline bool OnTriangleOutline(std::int64_t x, std::int64_t y, const std::int64_t (&c)[3][2]) {
  if (!InTriangle(x, y, c)) return false;
  return !InTriangle(x - 1, y, c) || !InTriangle(x + 1, y, c) || !InTriangle(x, y - 1, c) ||
         !InTriangle(x, y + 1, c);
}

}  // namespace shape_rules
