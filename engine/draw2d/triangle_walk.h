// The walk of an affinely textured triangle in 14.18 fixed point: the set-up of its edges and
// texture gradients, and the spans of pixels it covers row by row, each with the picture
// coordinates of its first pixel. What is done to each covered pixel is the caller's.
// Platform-free.
#pragma once
#include <cstdint>

constexpr int kFixedShift = 18;
constexpr std::int64_t kFixedOne = std::int64_t{1} << kFixedShift;  // 262144
constexpr std::int64_t kFixedHalf = kFixedOne / 2;

// A corner: destination pixel (x, y) and picture pixel (u, v).
struct TriangleVertex {
  int x, y, u, v;
};

// One row of covered pixels, left to right inclusive, already cut to the area. u and v are the
// first pixel's picture coordinates in 14.18; each further pixel adds the triangle's du/dx and
// dv/dx.
struct TriangleSpan {
  int row, left, right;
  std::int64_t u, v;
};

struct TriangleSetup {
  std::int64_t dudx, dudy, dvdx, dvdy;
  int refX, refY;             // the leftmost corner, whole pixels
  std::int64_t refU, refV;    // its picture position, 14.18
  int top;                    // first row
  // Left and right side: up to two segments each, walked one after the other.
  struct Segment {
    std::int64_t x, slope;  // x at the segment's first row and its change per row, 14.18
    int rows;
  } left[2], right[2];
  int leftCount, rightCount;
};

// Corners whose coordinates lie within kTriangleCornerLimit pixels of 0, with picture
// coordinates below kTrianglePictureLimit, keep every set-up value inside 64 bits; callers leave
// others out.
constexpr int kTriangleCornerLimit = 1 << 24;
constexpr int kTrianglePictureLimit = 1 << 15;

// Orders the corners, works out the gradients and edges. False for a triangle that covers no
// area or has an edge segment without rows: nothing is drawn of it.
bool SetupTriangle(const TriangleVertex corners[3], TriangleSetup* setup);

// The area rows and columns drawn into, right and bottom excluded.
struct TriangleArea {
  int left, top, right, bottom;
};

// Calls span(context, s) for each row of the triangle that has pixels inside the area. Rows
// above and below the area cost nothing.
void WalkTriangle(const TriangleSetup& setup, const TriangleArea& area,
                  void (*span)(void* context, const TriangleSpan& s), void* context);

// The picture pixel a 14.18 coordinate pair samples; false outside a width x height picture
// (negative coordinates included).
inline bool SampleInPicture(std::int64_t u, std::int64_t v, int width, int height, int* column,
                            int* row) {
  const std::int64_t c = u >> kFixedShift;
  const std::int64_t r = v >> kFixedShift;
  if (c < 0 || r < 0 || c >= width || r >= height) return false;
  *column = static_cast<int>(c);
  *row = static_cast<int>(r);
  return true;
}
