// What a graph drawn on four corners must give: the pixels its two triangles cover and the picture
// pixel each one samples, taken from the triangle walk, and each pixel's result worked out from
// the blend rules of blit_reference.h. Platform-free.
#pragma once
#include <map>
#include <utility>
#include <vector>

#include "blit_reference.h"
#include "draw2d/blitter.h"
#include "draw2d/triangle_walk.h"

namespace quad_reference {

// A covered pixel and the picture pixel it shows; column and row -1 when the sample falls
// outside the picture (the pixel stays as it is).
struct Sample {
  int x, y, column, row;
};

// The pixels inside `area` covered by the two triangles of the corners (ModiTriangles), the first
// triangle's first.
inline std::vector<Sample> Samples(const CornerPoint corners[4], int width, int height,
                                   const PixelRect& area) {
  TriangleVertex triangles[2][3];
  ModiTriangles(corners, width, height, triangles);
  struct Walk {
    TriangleSetup setup;
    int width, height;
    std::vector<Sample> samples;
  } walk{{}, width, height, {}};
  for (const auto& triangle : triangles) {
    if (!SetupTriangle(triangle, &walk.setup)) continue;
    WalkTriangle(
        walk.setup, {area.left, area.top, area.right, area.bottom},
        [](void* context, const TriangleSpan& s) {
          Walk& w = *static_cast<Walk*>(context);
          std::int64_t u = s.u, v = s.v;
          for (int x = s.left; x <= s.right; ++x, u += w.setup.dudx, v += w.setup.dvdx) {
            Sample sample{x, s.row, -1, -1};
            SampleInPicture(u, v, w.width, w.height, &sample.column, &sample.row);
            w.samples.push_back(sample);
          }
        },
        &walk);
  }
  return walk.samples;
}

using blit_reference::Expected;

// The result of every covered pixel. expect(sample, d) is one sample's result on destination
// pixel d; before(x, y) the pixel before the draw. Where both triangles cover a pixel the second
// triangle's result counts, worked out on the first one's result (`readsCopy` false: the
// destination is read from the target) or on the pixel as it was (`readsCopy` true: read from a
// copy made before drawing).
template <class Expect, class Before>
std::map<std::pair<int, int>, Expected> Results(const std::vector<Sample>& samples, bool readsCopy,
                                                Expect expect, Before before) {
  std::map<std::pair<int, int>, Expected> results;
  for (const Sample& s : samples) {
    if (s.column < 0) continue;
    const auto at = results.find({s.x, s.y});
    const bool drawn = at != results.end() && at->second.changes;
    const std::uint32_t d = drawn && !readsCopy ? at->second.pixel : before(s.x, s.y);
    const Expected e = expect(s, d);
    if (e.changes || !drawn) results[{s.x, s.y}] = e;
  }
  return results;
}

}  // namespace quad_reference
