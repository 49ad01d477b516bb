#include "draw2d/triangle_walk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr TriangleArea kWide{-1000, -1000, 1000, 1000};

struct Sample {
  int column, row;  // picture pixel, or -1 for a sample outside the picture
};

// Every covered pixel of the walk, with the picture pixel it samples from a w x h picture.
struct Coverage {
  int width, height;
  std::map<std::pair<int, int>, std::vector<Sample>> pixels;  // (x, y) -> samples
};

// Walks one triangle, recording each covered pixel's sample.
bool WalkInto(const TriangleVertex corners[3], const TriangleArea& area, Coverage* coverage) {
  TriangleSetup setup{};
  if (!SetupTriangle(corners, &setup)) return false;
  struct Context {
    const TriangleSetup* setup;
    Coverage* coverage;
  } context{&setup, coverage};
  WalkTriangle(
      setup, area,
      [](void* raw, const TriangleSpan& s) {
        auto* c = static_cast<Context*>(raw);
        std::int64_t u = s.u, v = s.v;
        for (int x = s.left; x <= s.right; ++x) {
          Sample sample{-1, -1};
          SampleInPicture(u, v, c->coverage->width, c->coverage->height, &sample.column,
                          &sample.row);
          c->coverage->pixels[{x, s.row}].push_back(sample);
          u += c->setup->dudx;
          v += c->setup->dvdx;
        }
      },
      &context);
  return true;
}

// The two triangles of four corners given in the order top-left, top-right, bottom-left,
// bottom-right: (1, 2, 3) and (4, 3, 2).
Coverage WalkQuad(const TriangleVertex quad[4], const TriangleArea& area, int width, int height) {
  Coverage coverage{width, height, {}};
  const TriangleVertex first[3] = {quad[0], quad[1], quad[2]};
  const TriangleVertex second[3] = {quad[3], quad[2], quad[1]};
  WalkInto(first, area, &coverage);
  WalkInto(second, area, &coverage);
  return coverage;
}

TEST(TriangleWalk, CollinearOrCoincidentCornersDrawNothing) {
  const TriangleVertex cases[][3] = {
      {{0, 0, 0, 0}, {5, 5, 1, 1}, {10, 10, 2, 2}},
      {{3, 3, 0, 0}, {3, 3, 4, 0}, {3, 3, 0, 4}},
      {{0, 4, 0, 0}, {7, 4, 1, 0}, {-3, 4, 0, 1}},  // all on one row
      {{2, 0, 0, 0}, {2, 9, 1, 0}, {2, 4, 0, 1}},   // all in one column
  };
  for (const auto& corners : cases) {
    TriangleSetup setup{};
    EXPECT_FALSE(SetupTriangle(corners, &setup));
  }
}

TEST(TriangleWalk, UprightQuadReproducesThePictureRowByRow) {
  for (const auto& size : {std::pair{8, 6}, std::pair{1, 1}, std::pair{31, 17}}) {
    const int w = size.first, h = size.second;
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    const TriangleVertex quad[4] = {{0, 0, 0, 0}, {w, 0, w, 0}, {0, h, 0, h}, {w, h, w, h}};
    const Coverage coverage = WalkQuad(quad, kWide, w, h);
    // Every pixel of the picture's rectangle is covered, and each sample there is the pixel
    // itself; nothing outside it samples the picture.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_TRUE(coverage.pixels.count({x, y})) << x << "," << y;
    for (const auto& [pixel, samples] : coverage.pixels) {
      for (const Sample& s : samples) {
        if (s.column < 0) continue;
        EXPECT_EQ(s.column, pixel.first);
        EXPECT_EQ(s.row, pixel.second);
      }
      EXPECT_GE(pixel.second, 0);
      EXPECT_LT(pixel.second, h);  // the bottom corner's row is not drawn
    }
  }
}

TEST(TriangleWalk, MirroredCornersSampleRightToLeftAndOutsideSamplesWriteNothing) {
  const int w = 10, h = 4;
  // Corner 1 carries the picture's right edge: the picture is drawn mirrored.
  const TriangleVertex quad[4] = {{0, 0, w, 0}, {w, 0, 0, 0}, {0, h, w, h}, {w, h, 0, h}};
  const Coverage coverage = WalkQuad(quad, kWide, w, h);
  int outside = 0;
  for (const auto& [pixel, samples] : coverage.pixels)
    for (const Sample& s : samples) {
      if (s.column < 0) {
        ++outside;
        continue;
      }
      EXPECT_EQ(s.column, w - pixel.first) << pixel.first << "," << pixel.second;
      EXPECT_EQ(s.row, pixel.second);
    }
  // The pixels at x = 0 sample column w, one past the picture.
  EXPECT_GT(outside, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 1; x < w; ++x) ASSERT_TRUE(coverage.pixels.count({x, y})) << x << "," << y;
}

TEST(TriangleWalk, TheAreaCutsRowsAndSpansAndTheSampleFollowsTheCut) {
  const TriangleVertex corners[3] = {{0, 0, 0, 0}, {40, 0, 40, 0}, {0, 40, 0, 40}};
  const struct {
    TriangleArea area;
    bool drawn;
  } cases[] = {
      {{0, 50, 100, 100}, false},   // wholly below the triangle
      {{0, -30, 100, -1}, false},   // wholly above
      {{41, 0, 100, 100}, false},   // wholly right of it
      {{10, 5, 20, 15}, true},
  };
  for (const auto& c : cases) {
    Coverage coverage{40, 40, {}};
    ASSERT_TRUE(WalkInto(corners, c.area, &coverage));
    EXPECT_EQ(!coverage.pixels.empty(), c.drawn);
    for (const auto& [pixel, samples] : coverage.pixels) {
      EXPECT_GE(pixel.first, c.area.left);
      EXPECT_LT(pixel.first, c.area.right);
      EXPECT_GE(pixel.second, c.area.top);
      EXPECT_LT(pixel.second, c.area.bottom);
      // A span cut at the area's left edge samples where the pixel is, as uncut.
      EXPECT_EQ(samples.front().column, pixel.first);
      EXPECT_EQ(samples.front().row, pixel.second);
    }
  }
}

// The spans of a walk cut at the area's top or bottom are those of the whole walk in the area's
// rows, also where the cut falls in a side's second segment.
TEST(TriangleWalk, AnAreaCutAtTopOrBottomKeepsTheWholeWalksSpans) {
  using SpanTuple = std::tuple<int, int, int, std::int64_t, std::int64_t>;
  const auto spans = [](const TriangleVertex corners[3], const TriangleArea& area) {
    TriangleSetup setup{};
    std::vector<SpanTuple> out;
    if (!SetupTriangle(corners, &setup)) return out;
    WalkTriangle(
        setup, area,
        [](void* raw, const TriangleSpan& s) {
          static_cast<std::vector<SpanTuple>*>(raw)->emplace_back(s.row, s.left, s.right, s.u, s.v);
        },
        &out);
    return out;
  };
  const TriangleVertex triangles[][3] = {
      {{5, 0, 0, 0}, {30, 12, 9, 0}, {0, 40, 0, 9}},   // middle corner on the right
      {{20, 0, 0, 0}, {0, 15, 9, 0}, {25, 40, 0, 9}},  // middle corner on the left
  };
  for (const auto& corners : triangles) {
    const std::vector<SpanTuple> whole = spans(corners, kWide);
    for (const int top : {-5, 3, 12, 13, 15, 16, 39, 40, 60}) {
      for (const int bottom : {top + 1, top + 10, 1000}) {
        std::vector<SpanTuple> expected;
        for (const SpanTuple& s : whole)
          if (std::get<0>(s) >= top && std::get<0>(s) < bottom) expected.push_back(s);
        EXPECT_EQ(spans(corners, {-1000, top, 1000, bottom}), expected) << top << "-" << bottom;
      }
    }
  }
}

// Two triangles over a convex quadrilateral leave no pixel whose centre lies well inside it
// uncovered, the shared diagonal included.
TEST(TriangleWalk, TwoTrianglesLeaveNoGapAlongTheirSharedDiagonal) {
  const TriangleVertex quads[][4] = {
      {{3, 2, 0, 0}, {41, 7, 9, 0}, {1, 30, 0, 9}, {37, 36, 9, 9}},
      {{20, 0, 0, 0}, {45, 20, 9, 0}, {0, 22, 0, 9}, {24, 44, 9, 9}},
      {{0, 0, 0, 0}, {13, 1, 9, 0}, {2, 50, 0, 9}, {15, 49, 9, 9}},
  };
  for (const auto& quad : quads) {
    const Coverage coverage = WalkQuad(quad, kWide, 10, 10);
    // Inside test by the four edges in the corners' drawing order 1-2-4-3, one pixel of margin.
    const int order[4] = {0, 1, 3, 2};
    for (int y = -1; y < 60; ++y)
      for (int x = -1; x < 60; ++x) {
        bool inside = true;
        for (int e = 0; e < 4 && inside; ++e) {
          const TriangleVertex& a = quad[order[e]];
          const TriangleVertex& b = quad[order[(e + 1) % 4]];
          const double cross = (b.x - a.x) * (y + 0.5 - (a.y + 0.5)) -
                               (b.y - a.y) * (x + 0.5 - (a.x + 0.5));
          const double length = std::hypot(b.x - a.x, b.y - a.y);
          inside = cross / length > 1.0;
        }
        if (inside) {
          EXPECT_TRUE(coverage.pixels.count({x, y})) << x << "," << y;
        }
      }
  }
}

}  // namespace
