// The pixels each shape covers, row by row, against its written rule evaluated pixel by pixel;
// clipped by every edge of the area; hostile sizes bounded by the area.
#include "draw2d/shape_spans.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "shape_rules.h"

namespace {

using Rule = std::function<bool(std::int64_t x, std::int64_t y)>;

// The covered pixels of the area as rows of '#' and '.', from the spans.
std::string FromSpans(const Shape& shape, const PixelRect& area) {
  std::string rows;
  const PixelRect bounds = ShapeBounds(shape, area);
  for (int y = area.top; y < area.bottom; ++y) {
    std::string row(static_cast<std::size_t>(area.right - area.left), '.');
    ShapeSpan spans[kShapeRowSpans];
    const int count = ShapeRowSpans(shape, y, area, spans);
    for (int i = 0; i < count; ++i) {
      EXPECT_LT(spans[i].left, spans[i].right) << "row " << y;
      EXPECT_GE(spans[i].left, bounds.left) << "row " << y;
      EXPECT_LE(spans[i].right, bounds.right) << "row " << y;
      EXPECT_TRUE(y >= bounds.top && y < bounds.bottom) << "row " << y;
      if (i > 0) {
        EXPECT_GT(spans[i].left, spans[i - 1].right) << "row " << y;  // apart
      }
      for (int x = spans[i].left; x < spans[i].right; ++x) row[x - area.left] = '#';
    }
    rows += row + '\n';
  }
  return rows;
}

std::string FromRule(const Rule& covered, const PixelRect& area) {
  std::string rows;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) rows += covered(x, y) ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

using shape_rules::InOval;
using shape_rules::InTriangle;

const PixelRect kArea{0, 0, 24, 20};

TEST(ShapeSpansTest, OvalsAndCirclesCoverThePixelsTheirRuleSays) {
  struct Case {
    int x, y, rx, ry;
  } const cases[] = {
      {10, 9, 0, 0},  {10, 9, 1, 1},  {10, 9, 2, 2},   {10, 9, 3, 3},  {10, 9, 6, 6},
      {11, 10, 7, 3}, {11, 10, 2, 8}, {11, 10, 0, 5},  {11, 10, 5, 0}, {0, 0, 5, 5},   // corner
      {23, 10, 6, 4}, {12, 19, 9, 9}, {-3, 10, 5, 5},  {12, -4, 7, 6}, {12, 10, 30, 30},
  };
  for (const Case& c : cases)
    for (bool outline : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.rx << "," << c.ry
                                      << (outline ? " outline" : " filled"));
      const Rule rule = [&](std::int64_t x, std::int64_t y) {
        return outline ? shape_rules::OnOvalOutline(x, y, c.x, c.y, c.rx, c.ry)
                       : InOval(x, y, c.x, c.y, c.rx, c.ry);
      };
      EXPECT_EQ(FromSpans(OvalShape(c.x, c.y, c.rx, c.ry, outline), kArea), FromRule(rule, kArea));
    }
  // The written examples: a circle of radius 1 is a 3 x 3 square, its outline the same less its
  // middle; radius 0 is one pixel either way.
  const PixelRect small{0, 0, 3, 3};
  EXPECT_EQ(FromSpans(OvalShape(1, 1, 1, 1, false), small), "###\n###\n###\n");
  EXPECT_EQ(FromSpans(OvalShape(1, 1, 1, 1, true), small), "###\n#.#\n###\n");
  EXPECT_EQ(FromSpans(OvalShape(1, 1, 0, 0, true), small), "...\n.#.\n...\n");
  EXPECT_EQ(FromSpans(OvalShape(1, 1, -1, 2, false), small), "...\n...\n...\n");
}

TEST(ShapeSpansTest, TrianglesCoverTheirInsideAndTheirTopAndLeftEdges) {
  struct Case {
    int c[3][2];
  } const cases[] = {
      {{{2, 2}, {12, 2}, {2, 12}}},    {{{2, 2}, {2, 12}, {12, 2}}},  // both windings
      {{{5, 1}, {20, 8}, {1, 17}}},    {{{12, 0}, {23, 19}, {0, 19}}},
      {{{3, 3}, {4, 4}, {3, 4}}},      {{{0, 0}, {1, 0}, {0, 1}}},     // a pixel or none
      {{{-10, -5}, {30, 4}, {6, 40}}}, {{{20, -3}, {26, 25}, {-6, 9}}},  // clipped everywhere
      {{{4, 4}, {8, 8}, {12, 12}}},    {{{6, 6}, {6, 6}, {6, 6}}},     // no area
      {{{1, 10}, {22, 11}, {12, 10}}},                                // a sliver
  };
  for (const Case& c : cases)
    for (bool outline : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.c[0][0] << "," << c.c[0][1] << " " << c.c[1][0] << ","
                                      << c.c[1][1] << " " << c.c[2][0] << "," << c.c[2][1]
                                      << (outline ? " outline" : " filled"));
      const std::int64_t corners[3][2] = {{c.c[0][0], c.c[0][1]},
                                          {c.c[1][0], c.c[1][1]},
                                          {c.c[2][0], c.c[2][1]}};
      const Rule rule = [&](std::int64_t x, std::int64_t y) {
        return outline ? shape_rules::OnTriangleOutline(x, y, corners) : InTriangle(x, y, corners);
      };
      const Shape shape = TriangleShape(c.c[0][0], c.c[0][1], c.c[1][0], c.c[1][1], c.c[2][0],
                                        c.c[2][1]);
      Shape drawn = shape;
      drawn.outline = outline;
      EXPECT_EQ(FromSpans(drawn, kArea), FromRule(rule, kArea));
    }
  // Two triangles sharing an edge cover each pixel once between them.
  const Shape a = TriangleShape(2, 2, 20, 2, 2, 16);
  const Shape b = TriangleShape(20, 2, 20, 16, 2, 16);
  for (int y = kArea.top; y < kArea.bottom; ++y) {
    ShapeSpan sa[kShapeRowSpans], sb[kShapeRowSpans];
    const int na = ShapeRowSpans(a, y, kArea, sa), nb = ShapeRowSpans(b, y, kArea, sb);
    std::string row(24, '.');
    for (int i = 0; i < na; ++i)
      for (int x = sa[i].left; x < sa[i].right; ++x) row[x] = row[x] == '.' ? 'a' : '2';
    for (int i = 0; i < nb; ++i)
      for (int x = sb[i].left; x < sb[i].right; ++x) row[x] = row[x] == '.' ? 'b' : '2';
    EXPECT_EQ(row.find('2'), std::string::npos) << "row " << y << ": " << row;
    if (y >= 2 && y < 16) {
      EXPECT_EQ(row.substr(2, 18).find('.'), std::string::npos) << y;
    }
  }
}

TEST(ShapeSpansTest, ThickLinesCoverTheirRectangle) {
  const PixelRect area{0, 0, 16, 12};
  // Axis along the pixel rows: the rectangle's edges fall on pixel centres every other
  // thickness, where its top and left edges take them and its right and bottom ones do not.
  EXPECT_EQ(FromSpans(ThickLineShape(2, 5, 12, 5, 1), area).substr(5 * 17, 17),
            "..##########....\n");
  const std::string two = FromSpans(ThickLineShape(2, 5, 12, 5, 2), area);
  EXPECT_EQ(two.substr(4 * 17, 17), "..##########....\n");
  EXPECT_EQ(two.substr(5 * 17, 17), "..##########....\n");
  EXPECT_EQ(two.substr(6 * 17, 17), "................\n");
  // Which end is taken follows where the rectangle's edges lie, not the way the line is drawn:
  // the top end's row is taken, the bottom end's is not, either way.
  const std::string down = FromSpans(ThickLineShape(5, 1, 5, 9, 3), area);
  EXPECT_EQ(FromSpans(ThickLineShape(5, 9, 5, 1, 3), area), down);
  for (int y = 0; y < 12; ++y)
    EXPECT_EQ(down.substr(y * 17, 17), y >= 1 && y < 9 ? "....###.........\n" : "................\n")
        << y;
  // A slanted line: the pixels well inside its rectangle are covered, those well outside not.
  for (int thickness : {1, 2, 3, 6}) {
    const Shape line = ThickLineShape(1, 2, 14, 9, thickness);
    const std::string drawn = FromSpans(line, area);
    const double length = std::hypot(13.0, 7.0);
    for (int y = 0; y < area.bottom; ++y)
      for (int x = 0; x < area.right; ++x) {
        const double along = ((x - 1) * 13.0 + (y - 2) * 7.0) / length;
        const double across = std::fabs(((x - 1) * 7.0 - (y - 2) * 13.0) / length);
        const bool inside = along > 1e-6 && along < length - 1e-6 && across < thickness / 2.0 - 1e-6;
        const bool outside = along < -1e-6 || along > length + 1e-6 || across > thickness / 2.0 + 1e-6;
        const char pixel = drawn[y * 17 + x];
        if (inside) {
          EXPECT_EQ(pixel, '#') << thickness << ": " << x << "," << y;
        }
        if (outside) {
          EXPECT_EQ(pixel, '.') << thickness << ": " << x << "," << y;
        }
      }
  }
  EXPECT_EQ(FromSpans(ThickLineShape(3, 3, 9, 9, 0), area).find('#'), std::string::npos);
  EXPECT_EQ(FromSpans(ThickLineShape(3, 3, 3, 3, 5), area).find('#'), std::string::npos);
}

#ifdef __SIZEOF_INT128__
// Corners and radii anywhere in the int range, against the rules worked out in the compiler's own
// 128-bit integers (where it has them): the rasteriser's products pass 64 bits there.
TEST(ShapeSpansTest, FarCornersAndHugeRadiiKeepTheRulesExactly) {
  using W = __int128;
  const PixelRect area{-3, -2, 29, 21};
  std::uint64_t seed = 12345;
  const auto next = [&] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int>(seed >> 32);
  };
  for (int round = 0; round < 300; ++round) {
    const int c[3][2] = {{next(), next()}, {next() % 64, next()}, {next(), next() % 64}};
    const auto inside = [&](W px, W py) {
      const W area2 = W{c[1][0] - W{c[0][0]}} * (c[2][1] - W{c[0][1]}) -
                      W{c[1][1] - W{c[0][1]}} * (c[2][0] - W{c[0][0]});
      if (area2 == 0) return false;
      const int order[2][3] = {{0, 1, 2}, {0, 2, 1}};
      const int* o = order[area2 > 0 ? 0 : 1];
      for (int i = 0; i < 3; ++i) {
        const int* a = c[o[i]];
        const int* b = c[o[(i + 1) % 3]];
        const W dx = W{b[0]} - a[0], dy = W{b[1]} - a[1];
        const W e = dx * (py - a[1]) - dy * (px - a[0]);
        if (e < 0 || (e == 0 && !(dy < 0 || (dy == 0 && dx > 0)))) return false;
      }
      return true;
    };
    const Shape triangle = TriangleShape(c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1]);
    EXPECT_EQ(FromSpans(triangle, area), FromRule([&](std::int64_t x, std::int64_t y) {
                return inside(x, y);
              }, area))
        << round;

    const int cx = next() % 2 ? next() : next() % 40, cy = next() % 2 ? next() : next() % 30;
    const int rx = std::abs(next()) >> (next() & 15), ry = std::abs(next()) >> (next() & 15);
    const W limit = W{1} << 30;
    const W rxl = std::min<W>(rx, limit), ryl = std::min<W>(ry, limit);
    const W r = 2 * rxl + 1, s2 = 2 * ryl + 1;
    const Shape oval = OvalShape(cx, cy, rx, ry, false);
    EXPECT_EQ(FromSpans(oval, area), FromRule([&](std::int64_t x, std::int64_t y) {
                const W dx = 2 * (W{x} - cx), dy = 2 * (W{y} - cy);
                if (dx > r || -dx > r || dy > s2 || -dy > s2) return false;
                return dx * dx * s2 * s2 + dy * dy * r * r <= r * r * s2 * s2;
              }, area))
        << round << ": " << cx << "," << cy << " r " << rx << "," << ry;
  }
}
#endif

// Sizes and corners at the ends of int: nothing overflows, the rows asked for are the area's,
// and what is drawn is what the shape covers there.
TEST(ShapeSpansTest, HostileSizesStayInsideTheArea) {
  const PixelRect area{0, 0, 640, 480};
  const Shape shapes[] = {
      OvalShape(320, 240, INT_MAX, INT_MAX, false),  // covers the area
      OvalShape(320, 240, INT_MAX, INT_MAX, true),   // its ring lies far outside
      OvalShape(INT_MIN, INT_MIN, INT_MAX, INT_MAX, false),
      OvalShape(INT_MAX, 240, INT_MAX, 3, false),
      TriangleShape(INT_MIN, INT_MAX, INT_MIN, INT_MIN, INT_MAX, 240),  // covers the area
      TriangleShape(INT_MIN, 0, INT_MAX, 1, 0, INT_MAX),
      TriangleShape(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX, INT_MAX),
      ThickLineShape(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1000000),
      ThickLineShape(0, 240, 639, 240, INT_MAX),
      ThickLineShape(INT_MIN, 100, INT_MAX, 100, 4),
  };
  // The thick line across the screen leaves out its end column, as a line does.
  const int expected[] = {640 * 480, 0, 0, -1, 640 * 480, -1, 0, -1, 639 * 480, 640 * 4};
  for (std::size_t i = 0; i < std::size(shapes); ++i) {
    long long covered = 0;
    const PixelRect bounds = ShapeBounds(shapes[i], area);
    EXPECT_TRUE(bounds.left >= 0 && bounds.right <= 640 && bounds.top >= 0 && bounds.bottom <= 480)
        << i;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
      ShapeSpan spans[kShapeRowSpans];
      const int count = ShapeRowSpans(shapes[i], y, area, spans);
      for (int s = 0; s < count; ++s) {
        ASSERT_TRUE(spans[s].left >= 0 && spans[s].right <= 640 && spans[s].left < spans[s].right)
            << i;
        covered += spans[s].right - spans[s].left;
      }
    }
    if (expected[i] >= 0) {
      EXPECT_EQ(covered, expected[i]) << i;
    }
  }
}

}  // namespace
