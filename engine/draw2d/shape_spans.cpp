#include "draw2d/shape_spans.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kFar = std::numeric_limits<std::int64_t>::max() / 4;

std::int64_t ClampSize(int size) { return std::min<std::int64_t>(size, kShapeSizeLimit); }

// A signed 128-bit integer of two 64-bit halves, for the products of coordinate differences and
// of squared radii, which pass 64 bits; every build has it, 32-bit ones among them.
struct Wide {
  std::uint64_t low;
  std::int64_t high;
};

constexpr Wide kWideZero{0, 0};

Wide WideOf(std::int64_t v) { return Wide{static_cast<std::uint64_t>(v), v < 0 ? -1 : 0}; }

Wide operator-(Wide a) {
  const std::uint64_t low = ~a.low + 1;
  return Wide{low, static_cast<std::int64_t>(~static_cast<std::uint64_t>(a.high) + (low == 0))};
}
Wide operator+(Wide a, Wide b) {
  const std::uint64_t low = a.low + b.low;
  return Wide{low, static_cast<std::int64_t>(static_cast<std::uint64_t>(a.high) +
                                             static_cast<std::uint64_t>(b.high) + (low < a.low))};
}
Wide operator-(Wide a, Wide b) { return a + -b; }
bool operator<(Wide a, Wide b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }
bool operator==(Wide a, Wide b) { return a.high == b.high && a.low == b.low; }
bool operator<=(Wide a, Wide b) { return !(b < a); }
bool operator>(Wide a, Wide b) { return b < a; }

// a b, for |a| and |b| below 2^63.
Wide Product(std::int64_t a, std::int64_t b) {
  const bool negative = (a < 0) != (b < 0);
  const std::uint64_t x = a < 0 ? 0 - static_cast<std::uint64_t>(a) : static_cast<std::uint64_t>(a);
  const std::uint64_t y = b < 0 ? 0 - static_cast<std::uint64_t>(b) : static_cast<std::uint64_t>(b);
  const std::uint64_t x0 = x & 0xFFFFFFFFu, x1 = x >> 32, y0 = y & 0xFFFFFFFFu, y1 = y >> 32;
  const std::uint64_t low = x0 * y0;
  const std::uint64_t middle1 = x1 * y0, middle2 = x0 * y1;
  const std::uint64_t middle = (low >> 32) + (middle1 & 0xFFFFFFFFu) + (middle2 & 0xFFFFFFFFu);
  const std::uint64_t high = x1 * y1 + (middle1 >> 32) + (middle2 >> 32) + (middle >> 32);
  const Wide magnitude{(middle << 32) | (low & 0xFFFFFFFFu), static_cast<std::int64_t>(high)};
  return negative ? -magnitude : magnitude;
}

long double ToLongDouble(Wide v) {
  return static_cast<long double>(v.high) * 18446744073709551616.0L +
         static_cast<long double>(v.low);
}

// floor(a / b) for b > 0, kept within kFar: estimated in long double, then made exact by the
// remainder.
std::int64_t FloorDiv(Wide a, std::int64_t b) {
  const long double estimate = std::floor(ToLongDouble(a) / static_cast<long double>(b));
  const long double far = static_cast<long double>(kFar);
  if (estimate >= far) return kFar;
  if (estimate <= -far) return -kFar;
  std::int64_t q = static_cast<std::int64_t>(estimate);
  Wide remainder = a - Product(q, b);
  while (remainder < kWideZero) {
    --q;
    remainder = remainder + WideOf(b);
  }
  while (!(remainder < WideOf(b))) {
    ++q;
    remainder = remainder - WideOf(b);
  }
  return q;
}
std::int64_t CeilDiv(Wide a, std::int64_t b) { return -FloorDiv(-a, b); }

// A row's pixels left to right, inclusive; empty when left > right.
struct Run {
  std::int64_t left, right;
  bool Empty() const { return left > right; }
};
constexpr Run kNoRun{1, 0};

// The half-widest dx with (2dx)^2 S^2 <= N, for 0 <= dx <= limit.
std::int64_t HalfWidth(Wide n, std::int64_t s, std::int64_t limit) {
  const auto fits = [&](std::int64_t dx) {
    const std::int64_t w = 2 * dx * s;
    return Product(w, w) <= n;
  };
  const long double guess =
      std::sqrt(ToLongDouble(n)) / (2.0L * static_cast<long double>(s));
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
  // up to the limit, where each square fits 63 bits.
  const std::int64_t r = 2 * rx + 1;
  const std::int64_t s = 2 * ry + 1;
  const std::int64_t d = 2 * (dy < 0 ? -dy : dy);
  const Wide n = Product(r * r, s * s - d * d);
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
  std::int64_t low = -kFar, high = kFar;
  for (int i = 0; i < 3; ++i) {
    const std::int64_t ax = c[i][0], ay = c[i][1];
    const std::int64_t dx = c[(i + 1) % 3][0] - ax, dy = c[(i + 1) % 3][1] - ay;
    const bool line = TakesItsLine(dx, dy);
    // E(px) = dx (y - ay) - dy (px - ax) = k - dy px: the pixel is in while E > 0, or E == 0
    // on an edge that takes its line.
    const Wide k = Product(dx, y - ay) + Product(dy, ax);
    if (dy == 0) {
      if (!(k > kWideZero || (k == kWideZero && line))) return kNoRun;
    } else if (dy > 0) {
      high = std::min(high, line ? FloorDiv(k, dy) : CeilDiv(k, dy) - 1);
    } else {
      low = std::max(low, line ? CeilDiv(-k, -dy) : FloorDiv(-k, -dy) + 1);
    }
  }
  return Run{low, high};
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

// The sign of twice the area of the corners' first three, as a convex shape's corners go round.
int AreaSign(const std::int64_t (&c)[3][2]) {
  const Wide area = Product(c[1][0] - c[0][0], c[2][1] - c[0][1]) -
                    Product(c[1][1] - c[0][1], c[2][0] - c[0][0]);
  return area == kWideZero ? 0 : area < kWideZero ? -1 : 1;
}
int AreaSign(const double (&c)[4][2]) {
  const double area = (c[1][0] - c[0][0]) * (c[2][1] - c[0][1]) -
                      (c[1][1] - c[0][1]) * (c[2][0] - c[0][0]);
  return area == 0 ? 0 : area < 0 ? -1 : 1;
}

// Turns the corners round so that the inside of every edge is on its positive side (reversing
// their order keeps the first corner); false for a shape of no area.
template <typename T, int N>
bool TurnInsidePositive(T (&c)[N][2]) {
  const int sign = AreaSign(c);
  if (sign < 0) std::swap(c[1], c[N - 1]);
  return sign != 0;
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
  shape.empty = !TurnInsidePositive(shape.corners);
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
  shape.empty = !TurnInsidePositive(shape.points);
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
