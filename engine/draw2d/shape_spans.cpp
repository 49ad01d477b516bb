#include "draw2d/shape_spans.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Wide = __int128;
using WideUnsigned = unsigned __int128;

constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max() / 4;

std::int64_t ClampSize(int size) { return std::min<std::int64_t>(size, kShapeSizeLimit); }

Wide FloorDiv(Wide a, Wide b) {  // b > 0
  const Wide q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
Wide CeilDiv(Wide a, Wide b) { return -FloorDiv(-a, b); }

std::int64_t ToInt64(Wide v) { return static_cast<std::int64_t>(std::clamp<Wide>(v, -kFar, kFar)); }

// A row's pixels left to right, inclusive; empty when left > right.
struct Run {
  std::int64_t left, right;
  bool Empty() const { return left > right; }
};
constexpr Run kNoRun{1, 0};

// The half-widest dx with (2dx)^2 S^2 <= N, for 0 <= dx <= limit.
std::int64_t HalfWidth(WideUnsigned n, WideUnsigned s, std::int64_t limit) {
  const auto fits = [&](std::int64_t dx) {
    const WideUnsigned w = static_cast<WideUnsigned>(2 * dx) * s;
    return w * w <= n;
  };
  const long double guess = std::sqrt(static_cast<long double>(n)) / (2.0L * static_cast<long double>(s));
  std::int64_t dx = std::clamp<std::int64_t>(static_cast<std::int64_t>(guess), 0, limit);
  while (dx > 0 && !fits(dx)) --dx;
  while (dx < limit && fits(dx + 1)) ++dx;
  return dx;
}

// The oval of radii rx, ry about the centre, on row y; rx or ry below 0 covers nothing.
Run OvalRun(std::int64_t cx, std::int64_t cy, std::int64_t rx, std::int64_t ry, std::int64_t y) {
  const std::int64_t dy = y - cy;
  if (rx < 0 || ry < 0 || dy > ry || -dy > ry) return kNoRun;
  // (2dx)^2 S^2 + (2dy)^2 R^2 <= R^2 S^2, R = 2rx + 1, S = 2ry + 1: exact in 128 bits for radii
  // up to the limit.
  const WideUnsigned r = static_cast<WideUnsigned>(2 * rx + 1);
  const WideUnsigned s = static_cast<WideUnsigned>(2 * ry + 1);
  const WideUnsigned d = static_cast<WideUnsigned>(2 * (dy < 0 ? -dy : dy));
  const WideUnsigned n = r * r * (s * s - d * d);
  const std::int64_t dx = HalfWidth(n, s, rx);
  return Run{cx - dx, cx + dx};
}

// Whether an edge with this direction takes the pixels its line passes through: a top edge
// (horizontal, the inside below) or a left edge (going up, the inside to its right).
template <typename T>
bool TakesItsLine(T dx, T dy) {
  return dy < 0 || (dy == 0 && dx > 0);
}

// Row y of the triangle, inside positive: the pixels each edge keeps, met.
Run TriangleRun(const std::int64_t (&c)[3][2], std::int64_t y) {
  Wide low = -kFar, high = kFar;
  for (int i = 0; i < 3; ++i) {
    const std::int64_t ax = c[i][0], ay = c[i][1];
    const Wide dx = Wide{c[(i + 1) % 3][0]} - ax, dy = Wide{c[(i + 1) % 3][1]} - ay;
    const bool line = TakesItsLine(dx, dy);
    // E(px) = dx (y - ay) - dy (px - ax) = k - dy px: the pixel is in while E > 0, or E == 0
    // on an edge that takes its line.
    const Wide k = dx * (Wide{y} - ay) + dy * ax;
    if (dy == 0) {
      if (!(k > 0 || (k == 0 && line))) return kNoRun;
    } else if (dy > 0) {
      high = std::min(high, line ? FloorDiv(k, dy) : CeilDiv(k, dy) - 1);
    } else {
      low = std::max(low, line ? CeilDiv(-k, -dy) : FloorDiv(-k, -dy) + 1);
    }
  }
  return Run{ToInt64(low), ToInt64(high)};
}

// Row y of the rectangle, the same way in doubles.
Run RectangleRun(const double (&p)[4][2], std::int64_t y) {
  double low = -static_cast<double>(kFar), high = static_cast<double>(kFar);
  const double py = static_cast<double>(y);
  for (int i = 0; i < 4; ++i) {
    const double ax = p[i][0], ay = p[i][1];
    const double dx = p[(i + 1) % 4][0] - ax, dy = p[(i + 1) % 4][1] - ay;
    const bool line = TakesItsLine(dx, dy);
    const double k = dx * (py - ay) + dy * ax;
    if (dy == 0) {
      if (!(k > 0 || (k == 0 && line))) return kNoRun;
    } else if (dy > 0) {
      const double bound = k / dy;
      high = std::min(high, line ? std::floor(bound) : std::ceil(bound) - 1);
    } else {
      const double bound = -k / -dy;
      low = std::max(low, line ? std::ceil(bound) : std::floor(bound) + 1);
    }
  }
  const double far = static_cast<double>(kFar);
  return Run{static_cast<std::int64_t>(std::clamp(low, -far, far)),
             static_cast<std::int64_t>(std::clamp(high, -far, far))};
}

// The filled shape's row, not yet cut to any area.
Run FilledRun(const Shape& shape, std::int64_t y) {
  switch (shape.kind) {
    case ShapeKind::Oval:
      return OvalRun(shape.centerX, shape.centerY, shape.radiusX, shape.radiusY, y);
    case ShapeKind::Triangle:
      return TriangleRun(shape.corners, y);
    case ShapeKind::Rectangle:
      return RectangleRun(shape.points, y);
  }
  return kNoRun;
}

// The run of the outline's inside: for an oval the oval one smaller, for a triangle the pixels
// whose four neighbours are all in it.
Run InsideRun(const Shape& shape, std::int64_t y) {
  if (shape.kind == ShapeKind::Oval) {
    if (shape.radiusX == 0 || shape.radiusY == 0) return kNoRun;
    return OvalRun(shape.centerX, shape.centerY, shape.radiusX - 1, shape.radiusY - 1, y);
  }
  const Run row = FilledRun(shape, y);
  const Run above = FilledRun(shape, y - 1);
  const Run below = FilledRun(shape, y + 1);
  if (row.Empty() || above.Empty() || below.Empty()) return kNoRun;
  return Run{std::max({row.left + 1, above.left, below.left}),
             std::min({row.right - 1, above.right, below.right})};
}

// Appends the run, cut to the area's columns, when anything of it is left.
void Put(Run run, const PixelRect& area, ShapeSpan out[kShapeRowSpans], int* count) {
  run.left = std::max<std::int64_t>(run.left, area.left);
  run.right = std::min<std::int64_t>(run.right, std::int64_t{area.right} - 1);
  if (run.Empty()) return;
  out[(*count)++] = ShapeSpan{static_cast<int>(run.left), static_cast<int>(run.right) + 1};
}

// The rows and columns the shape may cover, before any area.
void UncutBounds(const Shape& shape, std::int64_t* top, std::int64_t* bottom,
                      std::int64_t* left, std::int64_t* right) {
  switch (shape.kind) {
    case ShapeKind::Oval:
      *left = shape.centerX - shape.radiusX;
      *right = shape.centerX + shape.radiusX;
      *top = shape.centerY - shape.radiusY;
      *bottom = shape.centerY + shape.radiusY;
      break;
    case ShapeKind::Triangle:
      *left = std::min({shape.corners[0][0], shape.corners[1][0], shape.corners[2][0]});
      *right = std::max({shape.corners[0][0], shape.corners[1][0], shape.corners[2][0]});
      *top = std::min({shape.corners[0][1], shape.corners[1][1], shape.corners[2][1]});
      *bottom = std::max({shape.corners[0][1], shape.corners[1][1], shape.corners[2][1]});
      break;
    case ShapeKind::Rectangle: {
      double x0 = shape.points[0][0], x1 = x0, y0 = shape.points[0][1], y1 = y0;
      for (const auto& p : shape.points) {
        x0 = std::min(x0, p[0]);
        x1 = std::max(x1, p[0]);
        y0 = std::min(y0, p[1]);
        y1 = std::max(y1, p[1]);
      }
      const double far = static_cast<double>(kFar);
      *left = static_cast<std::int64_t>(std::clamp(std::floor(x0), -far, far));
      *right = static_cast<std::int64_t>(std::clamp(std::ceil(x1), -far, far));
      *top = static_cast<std::int64_t>(std::clamp(std::floor(y0), -far, far));
      *bottom = static_cast<std::int64_t>(std::clamp(std::ceil(y1), -far, far));
      break;
    }
  }
}

// Turns the corners of a convex shape round so that the inside of every edge is on its positive
// side (reversing their order keeps the first corner); false for a shape of no area. W holds the
// products of coordinate differences.
template <typename W, typename T, int N>
bool TurnInsidePositive(T (&c)[N][2]) {
  const W area = (W{c[1][0]} - c[0][0]) * (W{c[2][1]} - c[0][1]) -
                 (W{c[1][1]} - c[0][1]) * (W{c[2][0]} - c[0][0]);
  if (area == 0) return false;
  if (area < 0) std::swap(c[1], c[N - 1]);
  return true;
}

}  // namespace

Shape OvalShape(int x, int y, int radiusX, int radiusY, bool outline) {
  Shape shape{};
  shape.kind = ShapeKind::Oval;
  shape.outline = outline;
  shape.centerX = x;
  shape.centerY = y;
  shape.radiusX = ClampSize(radiusX);
  shape.radiusY = ClampSize(radiusY);
  shape.empty = radiusX < 0 || radiusY < 0;
  return shape;
}

Shape TriangleShape(int x1, int y1, int x2, int y2, int x3, int y3) {
  Shape shape{};
  shape.kind = ShapeKind::Triangle;
  const std::int64_t corners[3][2] = {{x1, y1}, {x2, y2}, {x3, y3}};
  std::copy(&corners[0][0], &corners[0][0] + 6, &shape.corners[0][0]);
  shape.empty = !TurnInsidePositive<Wide>(shape.corners);
  return shape;
}

Shape ThickLineShape(int x1, int y1, int x2, int y2, int thickness) {
  Shape shape{};
  shape.kind = ShapeKind::Rectangle;
  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  const double length = std::hypot(dx, dy);
  const double half = static_cast<double>(ClampSize(thickness)) / 2;
  shape.empty = thickness <= 0 || length == 0;
  if (shape.empty) return shape;
  const double nx = -dy / length * half, ny = dx / length * half;
  const double points[4][2] = {
      {x1 + nx, y1 + ny}, {x2 + nx, y2 + ny}, {x2 - nx, y2 - ny}, {x1 - nx, y1 - ny}};
  std::copy(&points[0][0], &points[0][0] + 8, &shape.points[0][0]);
  shape.empty = !TurnInsidePositive<double>(shape.points);
  return shape;
}

PixelRect ShapeBounds(const Shape& shape, const PixelRect& area) {
  std::int64_t top = 0, bottom = 0, left = 0, right = 0;
  UncutBounds(shape, &top, &bottom, &left, &right);
  const PixelRect box{static_cast<int>(std::max<std::int64_t>(left, area.left)),
                      static_cast<int>(std::max<std::int64_t>(top, area.top)),
                      static_cast<int>(std::min<std::int64_t>(right + 1, area.right)),
                      static_cast<int>(std::min<std::int64_t>(bottom + 1, area.bottom))};
  if (shape.empty || box.left >= box.right || box.top >= box.bottom)
    return PixelRect{area.left, area.top, area.left, area.top};
  return box;
}

int ShapeRowSpans(const Shape& shape, int y, const PixelRect& area,
                  ShapeSpan out[kShapeRowSpans]) {
  if (shape.empty || y < area.top || y >= area.bottom || area.left >= area.right) return 0;
  const Run whole = FilledRun(shape, y);
  int count = 0;
  if (!shape.outline || whole.Empty()) {
    Put(whole, area, out, &count);
    return count;
  }
  const Run inside = InsideRun(shape, y);
  if (inside.Empty()) {
    Put(whole, area, out, &count);
    return count;
  }
  Put(Run{whole.left, inside.left - 1}, area, out, &count);
  Put(Run{inside.right + 1, whole.right}, area, out, &count);
  return count;
}
