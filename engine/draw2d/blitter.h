// The software blitters: the pixel work of 2D drawing on plain memory. Platform-free.
//
// Each member comes in two halves. A Plan function does the geometry: it clips the request
// against the draw area and says which destination pixels are written and which source pixels
// are read. The caller then makes those pixels addressable (on Windows: copies to the work
// surfaces and locks) and a Run function walks them, applying the per-pixel operation of the
// blend mode, brightness, alpha plane and transparent key. Run functions never touch a pixel
// outside the plan's rectangles.
//
// Coordinates are target coordinates before the window-clip origin; the caller adds the origin
// when it locates the destination. Rectangles include left and top and exclude right and
// bottom.
#pragma once
#include <cstddef>
#include <cstdint>

#include "draw2d/shape_spans.h"
#include "draw2d/triangle_walk.h"
#include "image/color_format.h"
#include "image/pixel_layout.h"
#include "image/pixel_transfer.h"

// Which row loops the Run functions take. By default a graph drawn at its own size, its source
// apart from the destination, runs the fastest loop that gives exactly the scalar loop's pixels:
// whole-row copies for plain copies and, where the build targets SSE2, loops over 128-bit
// registers for the 5:6:5, 5:5:5 and 8:8:8 layouts. With g_blitScalarLoopsOnly set every call
// runs the scalar loops, the reference the others are checked against.
extern bool g_blitScalarLoopsOnly;
bool WideBlitLoopsBuilt();  // whether this build has the 128-bit loops

// The product table: P[a][k] = (a * k) >> 8, a channel value k scaled by the weight a / 256.
extern std::uint32_t g_productTable[256][256];
void BuildProductTable();

// The screen's layout family, chosen from the red, green and blue masks alone.
constexpr int kScreenFormat565 = 0;
constexpr int kScreenFormat555 = 1;
constexpr int kScreenFormat888 = 2;
constexpr int kScreenFormatOther = 3;
int ScreenFormatIndexOf(const ColorFormat* format);

// The per-format values the blitters read, recomputed from the screen layout at every mode
// change.
struct BlitFormat {
  PixelLayout layout;
  int bitDepth;                 // 8, 16 or 32
  int formatIndex;              // kScreenFormat*
  std::uint32_t channelMax[3];  // red, green, blue: 2^bits - 1
  std::uint32_t guardBits;      // the bit just above each channel
  std::uint32_t sumMask;        // the channel masks less the guard bits
  std::uint32_t lowBits;        // the lowest bit of each channel
  std::uint32_t colorMask;      // red, green and blue masks together
};
void ComputeBlitFormat(const ColorFormat* format, BlitFormat* out);

// What the drawing state gives every member.
struct BlitBlend {
  int mode;                  // BlendNone .. BlendXor (blend_mode.h)
  int param;                 // L, 0-255
  std::uint32_t brightness;  // 0xRRGGBB; 0xFFFFFF leaves colours as they are
};

// A rectangle of pixels made addressable: its top-left pixel at `pixels`, rows `pitch` bytes
// apart.
struct BlitPixels {
  std::uint8_t* pixels;
  std::ptrdiff_t pitch;
};

// A colour given to boxes and lines, brightened exactly: each channel's 0-255 value (SplitColor)
// times the brightness byte / 255, packed again (MakeColor). 8-bit layouts go through the
// palette.
std::uint32_t BrightenColor(const ColorFormat* format, std::uint32_t color,
                            std::uint32_t brightness);

// --- A graph at its own size (G_DDraw_DrawGraph's software path) ---

struct GraphBlitPlan {
  PixelRect dest;    // clipped, in target coordinates
  PixelRect source;  // the same pixels in the source surface
};

// A piece of width x height whose pixels start at (sourceX, sourceY) of its surface, drawn at
// (x, y). False when nothing of it lies in the area.
bool PlanGraphBlit(const PixelRect& area, int x, int y, int sourceX, int sourceY, int width,
                   int height, GraphBlitPlan* plan);

// Draws the plan's pixels. `dest` is written, `destRead` read (the same pixels, or a copy of
// them), `source` and `alpha` (the source's one-byte alpha plane, or null) are at the plan's
// source rectangle. With `transparent` set a raw source pixel equal to `key` (compared on the
// layout's colour bits) is skipped, except in BlendMul. 8-bit layouts copy.
void RunGraphBlit(const BlitFormat& format, const BlitBlend& blend, int transparent,
                  std::uint32_t key, const GraphBlitPlan& plan, BlitPixels dest,
                  BlitPixels destRead, BlitPixels source, const std::uint8_t* alpha,
                  std::ptrdiff_t alphaPitch);

// --- A graph scaled into a rectangle (G_DDraw_DrawExtendGraph) ---

struct ExtendBlitPlan {
  PixelRect dest;    // clipped, in target coordinates
  PixelRect source;  // every source pixel the walk reads, in the graph's own coordinates
  int mirrorX, mirrorY;
  std::int64_t stepX, stepY;    // 16.16: destination pixels per source pixel
  std::int64_t coverX, coverY;  // 16.16: what the first source pixel still covers
  int firstColumn, firstRow;    // the source pixel shown at dest's top-left, graph coordinates
};

// The rectangle (x1, y1)-(x2, y2) shows the whole graph; x2 < x1 mirrors it left to right and
// y2 < y1 top to bottom. False when the rectangle has no width or height or misses the area.
bool PlanExtendBlit(const PixelRect& area, int x1, int y1, int x2, int y2, int graphWidth,
                    int graphHeight, ExtendBlitPlan* plan);

// `source` and `alpha` are at the top-left of plan.source.
void RunExtendBlit(const BlitFormat& format, const BlitBlend& blend, int transparent,
                   std::uint32_t key, const ExtendBlitPlan& plan, BlitPixels dest,
                   BlitPixels destRead, BlitPixels source, const std::uint8_t* alpha,
                   std::ptrdiff_t alphaPitch);

// --- A graph on four corners (G_DDraw_DrawModiGraph) ---

struct CornerPoint {
  int x, y;
};

struct ModiBlitPlan {
  PixelRect dest;  // the corners' box, widened and clipped: it holds every pixel drawn
  TriangleSetup triangles[2];
  int triangleCount;  // the triangles that cover any area
  int width, height;  // of the picture
};

// A width x height picture whose points (0, 0), (width, 0), (0, height) and (width, height) lie
// on corners[0] to corners[3], as two textured triangles: corners 1, 2, 3 and 2, 3, 4, sharing
// the edge from corner 2 to corner 3.
void ModiTriangles(const CornerPoint corners[4], int width, int height,
                   TriangleVertex triangles[2][3]);

// The picture on its corners, as ModiTriangles gives them. False when nothing is drawn: the box
// misses the area, both triangles cover no area, or a corner or the picture's size is out of the
// walk's reach (kTriangleCornerLimit, kTrianglePictureLimit).
bool PlanModiBlit(const PixelRect& area, const CornerPoint corners[4], int width, int height,
                  ModiBlitPlan* plan);

// `dest` and `destRead` are at the top-left of plan.dest, `source` and `alpha` at the picture's
// (0, 0). The key as for scaled drawing: BlendMul honours it, and on 8-bit layouts it is 0.
void RunModiBlit(const BlitFormat& format, const BlitBlend& blend, int transparent,
                 std::uint32_t key, const ModiBlitPlan& plan, BlitPixels dest, BlitPixels destRead,
                 BlitPixels source, const std::uint8_t* alpha, std::ptrdiff_t alphaPitch);

// --- Boxes (G_DDraw_DrawFillBox's software path) ---

// Corners in any order; false for an empty box after clipping.
bool PlanFillBox(const PixelRect& area, int x1, int y1, int x2, int y2, PixelRect* box);

// `color` brightened (BrightenColor), `rawColor` as given (BlendMul reads it).
void RunFillBox(const BlitFormat& format, const BlitBlend& blend, std::uint32_t color,
                std::uint32_t rawColor, const PixelRect& box, BlitPixels dest, BlitPixels destRead);

// --- Shapes (circles, ovals, triangles, thick lines: shape_spans.h) ---

// The shape's spans inside `area`, each filled as a box. `dest` and `destRead` are at the top-left
// of `bounds` (ShapeBounds of the shape and area).
void RunShape(const BlitFormat& format, const BlitBlend& blend, std::uint32_t color,
              std::uint32_t rawColor, const Shape& shape, const PixelRect& area,
              const PixelRect& bounds, BlitPixels dest, BlitPixels destRead);

// --- Lines (G_DDraw_DrawLine) ---

struct LinePlan {
  int x1, y1, x2, y2;  // clipped; (x2, y2) itself is not drawn
  PixelRect box;       // holds every pixel drawn, inside the area, at least 1 x 1
};

// False when the line is rejected, misses the area or has no length after clipping.
bool PlanLine(const PixelRect& area, int x1, int y1, int x2, int y2, LinePlan* plan);

// `dest` and `destRead` are at the top-left of plan.box.
void RunLine(const BlitFormat& format, const BlitBlend& blend, std::uint32_t color,
             std::uint32_t rawColor, const LinePlan& plan, BlitPixels dest, BlitPixels destRead);
