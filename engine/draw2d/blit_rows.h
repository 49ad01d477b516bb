// The row loops of the software blitters, generated from blit_pixel.h's operations: BlitRows
// walks a source rectangle onto a destination rectangle (pixel for pixel, or scaled through a
// walk policy), SpanPixels one row of a textured triangle, sampling the picture at each pixel's
// own position; FillRows and LineRows apply one prepared colour. The scalar loops are the
// reference that faster paths for particular layouts are checked against.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "draw2d/blit_pixel.h"
#include "draw2d/blitter.h"
#include "draw2d/triangle_walk.h"
#include "image/pixel_loops.h"

// How the source follows the destination along one axis of a scaled walk.
struct BlitAxis {
  std::int64_t step;   // 16.16: destination pixels per source pixel, at least 1
  std::int64_t cover;  // 16.16: what the first source pixel still covers, 1 to step
  std::int64_t last;   // the last source pixel read, counted from the first
  bool mirror;         // the first source pixel is at offset `last`, and the walk goes back
};

// Where a span of a textured triangle samples its picture: the first pixel's picture position
// and its change from one pixel to the next, 14.18, and the picture's size. Samples outside the
// picture draw nothing.
struct PictureWalk {
  std::int64_t u, v, dudx, dvdx;
  int width, height;
};

// Everything one call hands its loop; pointers are at the first pixel of each rectangle.
struct BlitJob {
  BlitChannels channels;  // read by the runtime layouts only
  BlendTerms terms;
  std::uint32_t keyMask, key;  // a source pixel p is skipped when (p & keyMask) == key
  BlitPixels dest, destRead, source;
  const std::uint8_t* alpha;  // one byte per source pixel, or null
  std::ptrdiff_t alphaPitch;
  int width, height;       // of the destination rectangle
  BlitAxis columns, rows;  // scaled walks only
  PictureWalk picture;     // spans of textured triangles only; source is the picture's (0, 0)
  std::uint32_t color;     // boxes and lines: the colour, scaled by L where the mode wants it
};

// ---- Walk policies: the source pixel offset along an axis ----

// One source pixel per destination pixel.
struct StraightAxis {
  explicit StraightAxis(const BlitAxis&) {}
  std::ptrdiff_t Offset() const { return index; }
  void Next() { ++index; }
  std::ptrdiff_t index = 0;
};

// After each destination pixel the remainder loses one pixel (65536); while it is not positive
// the source moves on one pixel and the remainder gains a step. The moves are made at once, and
// never past `last`.
struct ScaledAxis {
  explicit ScaledAxis(const BlitAxis& a) : axis(a), remainder(a.cover) {}
  std::ptrdiff_t Offset() const {
    return static_cast<std::ptrdiff_t>(axis.mirror ? axis.last - index : index);
  }
  void Next() {
    remainder -= 65536;
    if (remainder > 0) return;
    const std::int64_t moves = -remainder / axis.step + 1;
    remainder += moves * axis.step;
    index = std::min(index + moves, axis.last);
  }
  BlitAxis axis;
  std::int64_t remainder;
  std::int64_t index = 0;
};

// ---- Loops ----

// Where one row of each rectangle starts.
struct BlitRow {
  const std::uint8_t* source;
  const std::uint8_t* alpha;  // null without an alpha plane
  const std::uint8_t* read;
  std::uint8_t* dest;
};

// Destination row y, its source and alpha row `sourceRow`.
template <bool Alpha>
inline BlitRow RowOf(const BlitJob& job, int y, std::ptrdiff_t sourceRow) {
  return {job.source.pixels + sourceRow * job.source.pitch,
          Alpha ? job.alpha + sourceRow * job.alphaPitch : nullptr,
          job.destRead.pixels + y * job.destRead.pitch, job.dest.pixels + y * job.dest.pitch};
}

// Destination pixel x of a row from its source pixel `at`.
template <class Layout, int Mode, bool Alpha, bool Bright, bool Keyed>
inline void BlitPixel(const BlitChannels& ch, const BlitJob& job, const BlitRow& row, int x,
                      std::ptrdiff_t at) {
  constexpr int kBytes = Layout::kBytes;
  const std::uint32_t p = LoadPixel<kBytes>(row.source + at * kBytes);
  if (Keyed && (p & job.keyMask) == job.key) return;
  std::uint32_t out;
  if (BlendSourcePixel<Mode, Alpha, Bright>(ch, job.terms, p, Alpha ? row.alpha[at] : 255,
                                            LoadPixel<kBytes>(row.read + x * kBytes), &out))
    StorePixel<kBytes>(row.dest + x * kBytes, out);
}

template <class Axis, class Layout, int Mode, bool Alpha, bool Bright, bool Keyed>
void BlitRows(const BlitJob& request) {
  const BlitJob job = request;  // not reloaded after each store
  const BlitChannels ch = Layout::Channels(job);
  Axis rows(job.rows);
  for (int y = 0; y < job.height; ++y, rows.Next()) {
    const BlitRow row = RowOf<Alpha>(job, y, rows.Offset());
    Axis columns(job.columns);
    for (int x = 0; x < job.width; ++x, columns.Next())
      BlitPixel<Layout, Mode, Alpha, Bright, Keyed>(ch, job, row, x, columns.Offset());
  }
}

// BlitRows as a loop family of the tables (blit_loop_table.h).
template <class Axis>
struct ScalarBlitRows {
  template <class Layout, int Mode, bool Alpha, bool Bright, bool Keyed>
  static void Rows(const BlitJob& job) {
    BlitRows<Axis, Layout, Mode, Alpha, Bright, Keyed>(job);
  }
};

// One span of a textured triangle: the job's single row of `width` pixels, each from the picture
// pixel under its own position.
template <class Layout, int Mode, bool Alpha, bool Bright, bool Keyed>
void SpanPixels(const BlitJob& request) {
  const BlitJob job = request;
  const BlitChannels ch = Layout::Channels(job);
  const PictureWalk& picture = job.picture;
  // Stepped with the wrap-around of unsigned arithmetic: on a thin triangle one step may cross
  // most of the 64-bit range, and the position after the span's last pixel may lie beyond it.
  // Positions at the span's pixels are inside the triangle and never wrap.
  std::uint64_t u = static_cast<std::uint64_t>(picture.u), v = static_cast<std::uint64_t>(picture.v);
  const std::uint64_t dudx = static_cast<std::uint64_t>(picture.dudx);
  const std::uint64_t dvdx = static_cast<std::uint64_t>(picture.dvdx);
  for (int x = 0; x < job.width; ++x, u += dudx, v += dvdx) {
    int column = 0, row = 0;
    if (SampleInPicture(static_cast<std::int64_t>(u), static_cast<std::int64_t>(v), picture.width,
                        picture.height, &column, &row))
      BlitPixel<Layout, Mode, Alpha, Bright, Keyed>(ch, job, RowOf<Alpha>(job, 0, row), x, column);
  }
}

// SpanPixels as a loop family of the tables.
struct TexturedSpanRows {
  template <class Layout, int Mode, bool Alpha, bool Bright, bool Keyed>
  static void Rows(const BlitJob& job) {
    SpanPixels<Layout, Mode, Alpha, Bright, Keyed>(job);
  }
};

template <class Layout, int Mode>
inline void CombineAt(const BlitChannels& ch, const BlitJob& job, int x, int y) {
  constexpr int kBytes = Layout::kBytes;
  const std::uint32_t d =
      LoadPixel<kBytes>(job.destRead.pixels + y * job.destRead.pitch + std::ptrdiff_t{x} * kBytes);
  StorePixel<kBytes>(job.dest.pixels + y * job.dest.pitch + std::ptrdiff_t{x} * kBytes,
                     CombineWithDest<Mode>(ch, job.terms, job.color, d));
}

template <class Layout, int Mode>
void FillRows(const BlitJob& request) {
  const BlitJob job = request;
  const BlitChannels ch = Layout::Channels(job);
  for (int y = 0; y < job.height; ++y)
    for (int x = 0; x < job.width; ++x) CombineAt<Layout, Mode>(ch, job, x, y);
}

// The line from (x1, y1) towards (x2, y2), end excluded, in coordinates relative to the job's
// rectangle; pixels outside it are passed over. An error sum runs along the major axis (x when
// |dx| >= |dy|): after each pixel it gains the minor length, and each time it reaches the major
// length it gives that back and the minor coordinate steps.
template <class Layout, int Mode>
void LineRows(const BlitJob& request, std::int64_t x1, std::int64_t y1, std::int64_t x2,
              std::int64_t y2) {
  const BlitJob job = request;
  const BlitChannels ch = Layout::Channels(job);
  const std::int64_t dx = x2 - x1, dy = y2 - y1;
  const std::int64_t stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
  const bool xMajor = dx * stepX >= dy * stepY;
  const std::int64_t major = xMajor ? dx * stepX : dy * stepY;
  const std::int64_t minor = xMajor ? dy * stepY : dx * stepX;
  std::int64_t x = x1, y = y1, error = 0;
  for (std::int64_t i = 0; i < major; ++i) {
    if (x >= 0 && x < job.width && y >= 0 && y < job.height)
      CombineAt<Layout, Mode>(ch, job, static_cast<int>(x), static_cast<int>(y));
    error += minor;
    const bool minorStep = error >= major;
    if (minorStep) error -= major;
    if (xMajor || minorStep) x += stepX;
    if (!xMajor || minorStep) y += stepY;
  }
}
