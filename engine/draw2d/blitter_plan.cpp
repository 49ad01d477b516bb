// The geometry halves of the software blitters: clipping, the scaled mapping, the four-corner
// box and triangles, and the line clip.
// Coordinates come from the application and may lie anywhere in the int range, so everything is
// worked out in 64 bits (lines in double) and brought back to int only inside the area.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include "draw2d/blitter.h"

namespace {

// [begin, end) along one axis.
struct Span {
  std::int64_t begin, end;
  bool Empty() const { return begin >= end; }
};

Span Clip(Span s, int low, int high) {
  return {std::max<std::int64_t>(s.begin, low), std::min<std::int64_t>(s.end, high)};
}

// Callers pass spans that lie inside an area, so the values fit.
PixelRect RectOf(Span x, Span y) {
  return {static_cast<int>(x.begin), static_cast<int>(y.begin), static_cast<int>(x.end),
          static_cast<int>(y.end)};
}

bool FitsInt(std::int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

// One axis of a scaled blit.
struct ScaledAxisPlan {
  Span dest;    // clipped
  Span source;  // every source pixel read, in the graph's coordinates
  std::int64_t step, cover;
  int first;  // the source pixel shown at dest.begin
  bool mirror;
};

// The destination span from a1 to a2 shows `graphSize` source pixels, reversed when a2 < a1.
// Destination pixel j (from the span's start) shows source pixel floor(j * 65536 / step); a
// clipped start cut by n pixels starts the walk there, with the first source pixel covering what
// is left of it. When the step was rounded down far enough the mapping would reach past the
// graph; the walk stops at its last pixel.
bool PlanScaledAxis(int a1, int a2, int low, int high, int graphSize, ScaledAxisPlan* out) {
  out->mirror = a2 < a1;
  const Span whole = out->mirror ? Span{a2, a1} : Span{a1, a2};
  const std::int64_t size = whole.end - whole.begin;
  if (size == 0 || graphSize <= 0) return false;
  out->dest = Clip(whole, low, high);
  if (out->dest.Empty()) return false;
  out->step = std::max<std::int64_t>(1, (size << 16) / graphSize);
  const std::int64_t cut = (out->dest.begin - whole.begin) << 16;
  out->cover = out->step - cut % out->step;
  const std::int64_t lastPixel = graphSize - 1;
  const std::int64_t firstRead = std::min(lastPixel, cut / out->step);
  const std::int64_t lastRead =
      std::min(lastPixel, ((out->dest.end - 1 - whole.begin) << 16) / out->step);
  if (out->mirror) {
    out->source = {lastPixel - lastRead, lastPixel - firstRead + 1};
    out->first = static_cast<int>(lastPixel - firstRead);
  } else {
    out->source = {firstRead, lastRead + 1};
    out->first = static_cast<int>(firstRead);
  }
  return true;
}

// ---- Lines ----

// The line through (x1, y1) and (x2, y2) as the clip reads it: the other coordinate at a given
// one, truncated towards zero; a slope of 0 when the line has no extent along the given axis.
struct LineEquation {
  double x1, y1, slopeY, slopeX;  // y per x, x per y
  double YAt(double x) const { return std::trunc(x * slopeY + (y1 - x1 * slopeY)); }
  double XAt(double y) const { return std::trunc(y * slopeX + (x1 - y1 * slopeX)); }
};

struct PointD {
  double x, y;
};

// A coordinate v outside [low, high) is moved onto low - outside or high - 1 + outside, and the
// point's other coordinate follows the line there.
template <class OtherAt>
void ClipAxis(double* v, double* other, int low, int high, int outside, OtherAt otherAt) {
  if (*v < low)
    *v = static_cast<double>(low) - outside;
  else if (*v >= high)
    *v = static_cast<double>(high) - 1 + outside;
  else
    return;
  *other = otherAt(*v);
}

// x against the left and right edges, then y against the top and bottom: the start (outside 0)
// onto the area's own edge pixels, the end (outside 1) onto the ones just outside.
void ClipPoint(const LineEquation& line, const PixelRect& area, int outside, PointD* p) {
  ClipAxis(&p->x, &p->y, area.left, area.right, outside, [&](double x) { return line.YAt(x); });
  ClipAxis(&p->y, &p->x, area.top, area.bottom, outside, [&](double y) { return line.XAt(y); });
}

// Clamped into [low, high] first, so that the conversion is defined; then into the int range.
int ClampToInt(double v, std::int64_t low, std::int64_t high) {
  const double clamped = std::clamp(v, static_cast<double>(low), static_cast<double>(high));
  return static_cast<int>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(clamped), INT_MIN, INT_MAX));
}

bool InHalfOpen(int v, int low, int high) { return v >= low && v < high; }

// Whether some point of the segment from (x1, y1) to (x2, y2) lies in the area, its right and
// bottom edges excluded: the part t of the way along it that is inside, cut axis by axis.
bool SegmentMeetsArea(const PixelRect& area, int x1, int y1, int x2, int y2) {
  struct Bound {
    double t;
    bool open;
  };
  Bound low{0, false}, high{1, false};
  // p + t * d within [from, to): entered at from and left at to, or the other way for d < 0.
  const auto cut = [&](std::int64_t p, std::int64_t d, int from, int to) {
    if (d == 0) return p >= from && p < to;
    Bound enter{static_cast<double>(from - p) / static_cast<double>(d), false};
    Bound leave{static_cast<double>(to - p) / static_cast<double>(d), true};
    if (d < 0) std::swap(enter, leave);
    if (enter.t > low.t || (enter.t == low.t && enter.open)) low = enter;
    if (leave.t < high.t || (leave.t == high.t && leave.open)) high = leave;
    return true;
  };
  if (!cut(x1, std::int64_t{x2} - x1, area.left, area.right) ||
      !cut(y1, std::int64_t{y2} - y1, area.top, area.bottom))
    return false;
  return low.t < high.t || (low.t == high.t && !low.open && !high.open);
}

}  // namespace

bool PlanGraphBlit(const PixelRect& area, int x, int y, int sourceX, int sourceY, int width,
                   int height, GraphBlitPlan* plan) {
  if (width <= 0 || height <= 0) return false;
  const Span xs = Clip({x, std::int64_t{x} + width}, area.left, area.right);
  const Span ys = Clip({y, std::int64_t{y} + height}, area.top, area.bottom);
  if (xs.Empty() || ys.Empty()) return false;
  const std::int64_t left = xs.begin - x + sourceX, top = ys.begin - y + sourceY;
  const std::int64_t right = left + (xs.end - xs.begin), bottom = top + (ys.end - ys.begin);
  if (!FitsInt(left) || !FitsInt(top) || !FitsInt(right) || !FitsInt(bottom)) return false;
  plan->dest = RectOf(xs, ys);
  plan->source = RectOf({left, right}, {top, bottom});
  return true;
}

bool PlanExtendBlit(const PixelRect& area, int x1, int y1, int x2, int y2, int graphWidth,
                    int graphHeight, ExtendBlitPlan* plan) {
  ScaledAxisPlan h, v;
  if (!PlanScaledAxis(x1, x2, area.left, area.right, graphWidth, &h) ||
      !PlanScaledAxis(y1, y2, area.top, area.bottom, graphHeight, &v))
    return false;
  plan->dest = RectOf(h.dest, v.dest);
  plan->source = RectOf(h.source, v.source);
  plan->mirrorX = h.mirror;
  plan->mirrorY = v.mirror;
  plan->stepX = h.step;
  plan->stepY = v.step;
  plan->coverX = h.cover;
  plan->coverY = v.cover;
  plan->firstColumn = h.first;
  plan->firstRow = v.first;
  return true;
}

void ModiTriangles(const CornerPoint corners[4], int width, int height,
                   TriangleVertex triangles[2][3]) {
  const CornerPoint& c1 = corners[0];
  const CornerPoint& c2 = corners[1];
  const CornerPoint& c3 = corners[2];
  const CornerPoint& c4 = corners[3];
  const TriangleVertex first[3] = {
      {c1.x, c1.y, 0, 0}, {c2.x, c2.y, width, 0}, {c3.x, c3.y, 0, height}};
  const TriangleVertex second[3] = {
      {c2.x, c2.y, width, 0}, {c3.x, c3.y, 0, height}, {c4.x, c4.y, width, height}};
  std::copy(first, first + 3, triangles[0]);
  std::copy(second, second + 3, triangles[1]);
}

bool PlanModiBlit(const PixelRect& area, const CornerPoint corners[4], int width, int height,
                  ModiBlitPlan* plan) {
  if (width <= 0 || height <= 0 || width >= kTrianglePictureLimit ||
      height >= kTrianglePictureLimit)
    return false;
  std::int64_t left = corners[0].x, top = corners[0].y, right = left, bottom = top;
  for (int i = 0; i < 4; ++i) {
    const CornerPoint& c = corners[i];
    if (std::abs(std::int64_t{c.x}) >= kTriangleCornerLimit ||
        std::abs(std::int64_t{c.y}) >= kTriangleCornerLimit)
      return false;
    left = std::min<std::int64_t>(left, c.x);
    top = std::min<std::int64_t>(top, c.y);
    right = std::max<std::int64_t>(right, c.x);
    bottom = std::max<std::int64_t>(bottom, c.y);
  }
  // The box reaches 2 pixels further left and up and 4 further right and down, enough for every
  // span's rounding.
  const Span xs = Clip({left - 2, right + 4}, area.left, area.right);
  const Span ys = Clip({top - 2, bottom + 4}, area.top, area.bottom);
  if (xs.Empty() || ys.Empty()) return false;
  plan->dest = RectOf(xs, ys);
  plan->width = width;
  plan->height = height;
  TriangleVertex triangles[2][3];
  ModiTriangles(corners, width, height, triangles);
  plan->triangleCount = 0;
  for (const auto& triangle : triangles)
    if (SetupTriangle(triangle, &plan->triangles[plan->triangleCount])) ++plan->triangleCount;
  return plan->triangleCount > 0;
}

bool PlanFillBox(const PixelRect& area, int x1, int y1, int x2, int y2, PixelRect* box) {
  const Span xs = Clip({std::min(x1, x2), std::max(x1, x2)}, area.left, area.right);
  const Span ys = Clip({std::min(y1, y2), std::max(y1, y2)}, area.top, area.bottom);
  if (xs.Empty() || ys.Empty()) return false;
  *box = RectOf(xs, ys);
  return true;
}

bool PlanLine(const PixelRect& area, int x1, int y1, int x2, int y2, LinePlan* plan) {
  if (area.left >= area.right || area.top >= area.bottom) return false;
  // Trivially rejected: no end coordinate inside the area's columns or rows, or a bounding box
  // that misses the area.
  if (!InHalfOpen(x1, area.left, area.right) && !InHalfOpen(x2, area.left, area.right) &&
      !InHalfOpen(y1, area.top, area.bottom) && !InHalfOpen(y2, area.top, area.bottom))
    return false;
  if (std::max(x1, x2) < area.left || std::min(x1, x2) >= area.right ||
      std::max(y1, y2) < area.top || std::min(y1, y2) >= area.bottom)
    return false;
  // A line whose box meets the area may still pass it by: clipping would pull its start in.
  if (!SegmentMeetsArea(area, x1, y1, x2, y2)) return false;

  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  const LineEquation line{double(x1), double(y1), dx != 0 ? dy / dx : 0.0, dy != 0 ? dx / dy : 0.0};
  PointD start{double(x1), double(y1)}, end{double(x2), double(y2)};
  ClipPoint(line, area, 0, &start);
  ClipPoint(line, area, 1, &end);
  const std::int64_t left = area.left, right = area.right, top = area.top, bottom = area.bottom;
  plan->x1 = ClampToInt(start.x, left, right - 1);
  plan->y1 = ClampToInt(start.y, top, bottom - 1);
  plan->x2 = ClampToInt(end.x, left - 1, right);
  plan->y2 = ClampToInt(end.y, top - 1, bottom);
  if (plan->x1 == plan->x2 && plan->y1 == plan->y2) return false;

  // Every pixel drawn lies between the two end points, and the start lies inside the area.
  const Span xs =
      Clip({std::min(plan->x1, plan->x2), std::int64_t{std::max(plan->x1, plan->x2)} + 1},
           area.left, area.right);
  const Span ys =
      Clip({std::min(plan->y1, plan->y2), std::int64_t{std::max(plan->y1, plan->y2)} + 1}, area.top,
           area.bottom);
  plan->box = RectOf(xs, ys);
  return true;
}
