// The pixels a shape covers, row by row, as runs of pixels ("spans"): the one rule both drawing
// paths keep, the software blitters filling the spans and the Direct3D device drawing each as a
// quad. Platform-free.
//
// Shape coordinates name pixels: (x, y) is the centre of pixel (x, y).
// - Circle of radius r about (x, y): the pixels whose centres lie within r + 0.5 of it. Its
//   outline: the circle less the circle of r - 1 (radius 0: the centre pixel).
// - Oval of radii rx, ry: the pixels whose centres (px, py) have
//   ((px - x) / (rx + 0.5))^2 + ((py - y) / (ry + 0.5))^2 <= 1. Its outline: the oval less the
//   oval of rx - 1, ry - 1 (a radius of 0: the whole oval, a line).
// - Triangle: the pixels whose centres lie inside it, or on an edge that is a top edge
//   (horizontal, the inside below it) or a left edge (the inside to its right). A triangle of
//   no area covers nothing. Its outline: the filled triangle's pixels that have one of their four
//   neighbours outside the filled triangle.
// - Thick line from (x1, y1) to (x2, y2) of thickness t: the pixels whose centres lie in the
//   rectangle of width t round the segment from end to end (no caps), its edges by the
//   triangle's rule. Thickness 0, or ends on one point, covers nothing.
// Radii and thicknesses above kShapeSizeLimit are taken as the limit; the visible rows are the
// draw area's, so no work grows past the pixels drawn.
#pragma once
#include <cstdint>

#include "image/pixel_transfer.h"

constexpr int kShapeSizeLimit = 1 << 30;

enum class ShapeKind { Oval, Triangle, Rectangle };

// A shape as its rows are made: an oval (a circle is an oval of equal radii) or a triangle, each
// with its inside or as its outline; or a thick line's rectangle, corners in order round it.
struct Shape {
  ShapeKind kind;
  bool outline;
  std::int64_t centerX, centerY, radiusX, radiusY;  // oval
  std::int64_t corners[3][2];                       // triangle, turned so that inside is positive
  double points[4][2];                              // rectangle, likewise
  bool empty;  // covers nothing at all
};

Shape OvalShape(int x, int y, int radiusX, int radiusY, bool outline);
Shape TriangleShape(int x1, int y1, int x2, int y2, int x3, int y3);
Shape ThickLineShape(int x1, int y1, int x2, int y2, int thickness);

struct ShapeSpan {
  int left, right;  // pixels left to right - 1
};
constexpr int kShapeRowSpans = 2;

// The box of every pixel the shape covers inside the area; empty (left == right) when none.
PixelRect ShapeBounds(const Shape& shape, const PixelRect& area);
// The spans of row y inside the area, left to right and apart, into out; how many (0 to 2).
int ShapeRowSpans(const Shape& shape, int y, const PixelRect& area, ShapeSpan out[kShapeRowSpans]);
