#include "draw2d/triangle_walk.h"

#include <algorithm>

namespace {

struct FixedCorner {
  std::int64_t x, y, u, v;  // 14.18; positions at the pixel centre
  int px, py, pu, pv;       // whole pixels
};

// Indices of the corners in ascending order of a key. A later corner moves ahead of an earlier
// one only when its key is strictly smaller, so ties keep the given order.
template <typename Key>
void Order(const FixedCorner corners[3], Key key, int order[3]) {
  order[0] = 0;
  order[1] = 1;
  order[2] = 2;
  for (int i = 1; i < 3; ++i)
    for (int j = i; j > 0 && key(corners[order[j]]) < key(corners[order[j - 1]]); --j)
      std::swap(order[j], order[j - 1]);
}

std::int64_t Gradient(std::int64_t numerator, std::int64_t area) {
  return static_cast<std::int64_t>(static_cast<double>(numerator) * static_cast<double>(kFixedOne) /
                                   static_cast<double>(area));
}

TriangleSetup::Segment EdgeSegment(const FixedCorner& from, const FixedCorner& to) {
  const int rows = to.py - from.py;
  return {from.x, rows > 0 ? (to.x - from.x) / rows : 0, rows};
}

// One side of a triangle as the walk goes down it: the current segment, its x and the rows it
// still has.
struct SideWalk {
  explicit SideWalk(const TriangleSetup::Segment* s, int n)
      : segments(s), count(n), x(s[0].x), rows(s[0].rows) {}
  // At a row's start: moves on to the next segment when this one is done; false when the side
  // has no rows left.
  bool Ready() {
    if (rows > 0) return true;
    if (++index == count) return false;
    x = segments[index].x;
    rows = segments[index].rows;
    return true;
  }
  // Down n rows of the current segment, n not above its rows left.
  void Advance(std::int64_t n) {
    x += segments[index].slope * n;
    rows -= n;
  }
  const TriangleSetup::Segment* segments;
  int count;
  int index = 0;
  std::int64_t x;
  std::int64_t rows;
};

// a + b * c + d * e with the wrap-around of unsigned arithmetic: the terms of a span's picture
// position may pass the range on a long thin triangle while their sum does not.
std::int64_t WrappingSum(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d,
                         std::int64_t e) {
  using U = std::uint64_t;
  return static_cast<std::int64_t>(U(a) + U(b) * U(c) + U(d) * U(e));
}

}  // namespace

bool SetupTriangle(const TriangleVertex corners[3], TriangleSetup* setup) {
  FixedCorner c[3];
  for (int i = 0; i < 3; ++i) {
    const TriangleVertex& in = corners[i];
    c[i] = {in.x * kFixedOne + kFixedHalf, in.y * kFixedOne + kFixedHalf, in.u * kFixedOne,
            in.v * kFixedOne, in.x, in.y, in.u, in.v};
  }

  // Gradients from the leftmost corner, in whole-pixel differences.
  int byX[3];
  Order(c, [](const FixedCorner& k) { return k.x; }, byX);
  const FixedCorner& l = c[byX[0]];
  const FixedCorner& m = c[byX[1]];
  const FixedCorner& r = c[byX[2]];
  const std::int64_t dx1 = m.px - l.px, dy1 = m.py - l.py;
  const std::int64_t dx2 = r.px - l.px, dy2 = r.py - l.py;
  const std::int64_t du1 = m.pu - l.pu, dv1 = m.pv - l.pv;
  const std::int64_t du2 = r.pu - l.pu, dv2 = r.pv - l.pv;
  const std::int64_t area = dx2 * dy1 - dy2 * dx1;
  if (area == 0) return false;
  setup->dudx = Gradient(dy1 * du2 - du1 * dy2, area);
  setup->dudy = Gradient(du1 * dx2 - dx1 * du2, area);
  setup->dvdx = Gradient(dy1 * dv2 - dv1 * dy2, area);
  setup->dvdy = Gradient(dv1 * dx2 - dx1 * dv2, area);
  setup->refX = l.px;
  setup->refY = l.py;
  setup->refU = l.u;
  setup->refV = l.v;

  // Edges from the top corner down: the long one to the bottom, the short ones by the middle.
  int byY[3];
  Order(c, [](const FixedCorner& k) { return k.y; }, byY);
  const FixedCorner& top = c[byY[0]];
  const FixedCorner& mid = c[byY[1]];
  const FixedCorner& bottom = c[byY[2]];
  setup->top = top.py;
  const TriangleSetup::Segment longEdge = EdgeSegment(top, bottom);
  if (longEdge.rows == 0) return false;
  TriangleSetup::Segment first = EdgeSegment(top, mid);
  TriangleSetup::Segment second = EdgeSegment(mid, bottom);

  if (first.rows == 0 || second.rows == 0) {
    // Two corners share the top or the bottom row: one segment a side.
    const TriangleSetup::Segment shortEdge = first.rows == 0 ? second : first;
    const bool shortOnLeft =
        first.rows == 0 ? mid.x < top.x
                        : (shortEdge.slope < longEdge.slope ||
                           (shortEdge.slope == longEdge.slope && mid.x < bottom.x));
    setup->left[0] = shortOnLeft ? shortEdge : longEdge;
    setup->right[0] = shortOnLeft ? longEdge : shortEdge;
    setup->leftCount = setup->rightCount = 1;
    return true;
  }
  if (first.slope < longEdge.slope) {
    setup->left[0] = first;
    setup->left[1] = second;
    setup->leftCount = 2;
    setup->right[0] = longEdge;
    setup->rightCount = 1;
  } else {
    // The right side's second segment starts one unit right of the middle corner.
    second.x += 1;
    setup->right[0] = first;
    setup->right[1] = second;
    setup->rightCount = 2;
    setup->left[0] = longEdge;
    setup->leftCount = 1;
  }
  return true;
}

void WalkTriangle(const TriangleSetup& setup, const TriangleArea& area,
                  void (*span)(void* context, const TriangleSpan& s), void* context) {
  SideWalk left(setup.left, setup.leftCount), right(setup.right, setup.rightCount);
  std::int64_t row = setup.top;
  // Rows above the area are passed over a segment at a time.
  while (row < area.top) {
    if (!left.Ready() || !right.Ready()) return;
    const std::int64_t n = std::min({area.top - row, left.rows, right.rows});
    left.Advance(n);
    right.Advance(n);
    row += n;
  }
  for (; row < area.bottom; ++row) {
    if (!left.Ready() || !right.Ready()) return;
    int first = static_cast<int>(left.x >> kFixedShift);
    const int last =
        static_cast<int>(std::min<std::int64_t>(right.x >> kFixedShift, area.right - 1));
    if (first < area.right) {
      first = std::max(first, area.left);
      if (first <= last) {
        const std::int64_t down = row - setup.refY;
        const std::int64_t across = first - setup.refX;
        span(context, TriangleSpan{static_cast<int>(row), first, last,
                                   WrappingSum(setup.refU, down, setup.dudy, across, setup.dudx),
                                   WrappingSum(setup.refV, down, setup.dvdy, across, setup.dvdx)});
      }
    }
    left.Advance(1);
    right.Advance(1);
  }
}
