// The software blitters over members, layouts, blend settings, draw areas and coordinates taken
// from the input. Each plan is checked against the target, the area and the graph; then the run
// gets buffers of exactly the plan's sizes, their row padding poisoned, so that any pixel read
// outside the planned rectangles fails under ASan; a shape's spans are checked against its bounds
// and the area. Checks: the fast loops leave the scalar
// loops' pixels, nothing outside the planned destination rectangle changes, and a plain copy
// shows each destination pixel's mapped source pixel, the planned source rectangle being exactly
// the pixels read.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../support/color_formats.h"
#include "draw2d/blend_mode.h"
#include "draw2d/blitter.h"
#include "fuzz_input.h"
#include "image/color_format.h"
#include "image/pixel_loops.h"

namespace {

// Mostly near the target, now and then at the ends of the int range or anywhere.
int Coordinate(FuzzInput& in) {
  switch (in.Below(8)) {
    case 0:
      return INT_MIN + in.Below(64);
    case 1:
      return INT_MAX - in.Below(64);
    case 2:
      return static_cast<int>(in.Word());
    case 3:
      return -1000 + in.Below(256) * 8;
    default:
      return -24 + in.Below(96);
  }
}

ColorFormat MakeFormat(FuzzInput& in) {
  static const ColorFormat kStandard[] = {
      kRgb565,
      kXrgb1555,
      kArgb1555,
      Masks(16, 0xF00, 0xF0, 0xF, 0),
      Masks(16, 0x1F, 0x3E0, 0x7C00, 0),
      Masks(16, 0xFF, 0xFF, 0xFF, 0),  // grey: three channels on the same bits
      kXrgb8888,
      kArgb8888,
      Masks(32, 0xFF, 0xFF00, 0xFF0000, 0),
      Masks(32, 0x3FF00000, 0xFFC00, 0x3FF, 0),
      Masks(24, 0xFF0000, 0xFF00, 0xFF, 0),  // drawn by no member
  };
  constexpr int kCount = sizeof kStandard / sizeof kStandard[0];
  const int kind = in.Below(kCount + 3);
  if (kind < kCount) return kStandard[kind];
  ColorFormat f{};
  if (kind == kCount) {
    ColorFormatGrey8(&f);
  } else {
    // Any masks within a depth of 8, 16 or 32 bits.
    const int depth = kind == kCount + 1 ? 16 : 32;
    const std::uint32_t within = depth == 32 ? 0xFFFFFFFFu : 0xFFFFu;
    ColorFormatFromMasks(&f, depth, in.Word() & within, in.Word() & within, in.Word() & within, 0);
  }
  return f;
}

// A picture of width x height pixels whose rows are padded to a multiple of 8 bytes and 8 more,
// the padding poisoned; rows are stored top-down or bottom-up.
class GuardedPicture {
 public:
  GuardedPicture(int width, int height, int bpp, bool bottomUp)
      : height_(height), bpp_(bpp), rowBytes_(std::size_t(width) * bpp) {
    stride_ = (rowBytes_ + 7) / 8 * 8 + 8;
    storage_.resize(stride_ * height / 8);
    for (int y = 0; y < height; ++y)
      ASAN_POISON_MEMORY_REGION(Base() + y * stride_ + rowBytes_, stride_ - rowBytes_);
    pitch_ =
        bottomUp ? -static_cast<std::ptrdiff_t>(stride_) : static_cast<std::ptrdiff_t>(stride_);
  }
  ~GuardedPicture() { ASAN_UNPOISON_MEMORY_REGION(Base(), storage_.size() * 8); }
  GuardedPicture(const GuardedPicture&) = delete;
  GuardedPicture& operator=(const GuardedPicture&) = delete;

  std::uint8_t* At(int x, int y) {
    const std::size_t row = pitch_ < 0 ? height_ - 1 - y : y;
    return Base() + row * stride_ + std::size_t(x) * bpp_;
  }
  std::uint32_t Get(int x, int y) { return LoadPixelOfSize(At(x, y), bpp_); }
  void Set(int x, int y, std::uint32_t v) {
    for (int i = 0; i < bpp_; ++i) At(x, y)[i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  BlitPixels Pixels() { return {At(0, 0), pitch_}; }
  std::ptrdiff_t Pitch() const { return pitch_; }

 private:
  std::uint8_t* Base() { return reinterpret_cast<std::uint8_t*>(storage_.data()); }
  int height_, bpp_;
  std::size_t rowBytes_, stride_;
  std::ptrdiff_t pitch_;
  std::vector<std::uint64_t> storage_;  // 8-byte aligned
};

int Width(const PixelRect& r) { return r.right - r.left; }
int Height(const PixelRect& r) { return r.bottom - r.top; }

bool Inside(const PixelRect& inner, const PixelRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool NonEmpty(const PixelRect& r) { return r.left < r.right && r.top < r.bottom; }

// The graph pixel shown at destination pixel j of an unclipped span of `size` pixels.
std::int64_t MappedPixel(std::int64_t j, std::int64_t size, int graphSize, bool mirror) {
  const std::int64_t step = std::max<std::int64_t>(1, (size << 16) / graphSize);
  const std::int64_t i = std::min<std::int64_t>(graphSize - 1, j * 65536 / step);
  return mirror ? graphSize - 1 - i : i;
}

constexpr std::int64_t kMaxSourcePixels = 1 << 20;

enum Member { kGraph, kExtend, kModi, kBox, kLine, kShape };

// A size now and then at the ends of the int range, else small; negative ones too.
int ShapeSize(FuzzInput& in) {
  switch (in.Below(6)) {
    case 0:
      return INT_MAX - in.Below(64);
    case 1:
      return static_cast<int>(in.Word());
    case 2:
      return -in.Below(4);
    default:
      return in.Below(40);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool built = (BuildProductTable(), true);
  (void)built;
  FuzzInput in(data, size);
  // The first byte picks the member; its top values the shapes, so that the seeds written before
  // them keep their members.
  const std::uint8_t pick = in.Byte();
  const int member = pick >= 250 ? kShape : pick % 5;
  const ColorFormat format = MakeFormat(in);
  BlitFormat blit;
  ComputeBlitFormat(&format, &blit);
  const int bpp = format.BytesPerPixel;
  BlitBlend blend;
  blend.mode = in.Below(10) - 1;  // -1 .. 8: unknown modes draw nothing
  blend.param = in.Below(16) == 0 ? static_cast<int>(in.Word()) : in.Byte();
  blend.brightness = in.Below(2) == 0 ? 0xFFFFFF : in.Word() & 0xFFFFFF;
  const std::uint32_t key = in.Word();
  const int transparent = in.Byte() & 1;
  const bool withAlpha = in.Below(2) == 0;
  const bool bottomUp = in.Below(4) == 0;
  const bool readCopy = in.Below(2) == 0;

  // The target, and a draw area inside it (empty now and then).
  const int targetW = 1 + in.Below(48), targetH = 1 + in.Below(48);
  PixelRect area;
  area.left = in.Below(targetW + 1);
  area.top = in.Below(targetH + 1);
  area.right = area.left + in.Below(targetW - area.left + 1);
  area.bottom = area.top + in.Below(targetH - area.top + 1);
  const PixelRect target{0, 0, targetW, targetH};

  const int x1 = Coordinate(in), y1 = Coordinate(in);
  int x2 = Coordinate(in), y2 = Coordinate(in);
  int graphW = 1 + in.Below(64), graphH = 1 + in.Below(64);
  if (in.Below(16) == 0) graphW = 1 + static_cast<int>(in.Word() % (1u << 24));
  if (in.Below(16) == 0) graphH = 1 + static_cast<int>(in.Word() % (1u << 24));
  const std::uint32_t color = in.Word(), rawColor = in.Word();

  // Work out the plan and check its rectangles.
  PixelRect dest{}, sourceRect{};
  GraphBlitPlan graphPlan{};
  ExtendBlitPlan extendPlan{};
  LinePlan linePlan{};
  ModiBlitPlan modiPlan{};
  Shape shape{};
  bool planned = false;
  switch (member) {
    case kGraph: {
      const int sourceX = in.Below(4) == 0 ? Coordinate(in) : in.Below(16);
      const int sourceY = in.Below(4) == 0 ? Coordinate(in) : in.Below(16);
      if (in.Below(4) == 0) graphW = Coordinate(in);  // a width of any sign
      planned = PlanGraphBlit(area, x1, y1, sourceX, sourceY, graphW, graphH, &graphPlan);
      dest = graphPlan.dest;
      sourceRect = graphPlan.source;
      if (planned) {
        FuzzCheck(Width(sourceRect) == Width(dest) && Height(sourceRect) == Height(dest));
        FuzzCheck(sourceRect.left - sourceX == dest.left - x1 &&
                  sourceRect.top - sourceY == dest.top - y1);
        FuzzCheck(Inside(
            sourceRect,
            {sourceX, sourceY,
             static_cast<int>(std::min<std::int64_t>(INT_MAX, std::int64_t{sourceX} + graphW)),
             static_cast<int>(std::min<std::int64_t>(INT_MAX, std::int64_t{sourceY} + graphH))}));
      }
      break;
    }
    case kExtend:
      planned = PlanExtendBlit(area, x1, y1, x2, y2, graphW, graphH, &extendPlan);
      dest = extendPlan.dest;
      sourceRect = extendPlan.source;
      if (planned) {
        FuzzCheck(Inside(sourceRect, {0, 0, graphW, graphH}) && NonEmpty(sourceRect));
        FuzzCheck(extendPlan.mirrorX == (x2 < x1) && extendPlan.mirrorY == (y2 < y1));
        FuzzCheck(extendPlan.stepX >= 1 && extendPlan.coverX >= 1 &&
                  extendPlan.coverX <= extendPlan.stepX);
        FuzzCheck(extendPlan.stepY >= 1 && extendPlan.coverY >= 1 &&
                  extendPlan.coverY <= extendPlan.stepY);
        FuzzCheck(extendPlan.firstColumn ==
                  (extendPlan.mirrorX ? sourceRect.right - 1 : sourceRect.left));
        FuzzCheck(extendPlan.firstRow ==
                  (extendPlan.mirrorY ? sourceRect.bottom - 1 : sourceRect.top));
      }
      break;
    case kModi: {
      const CornerPoint corners[4] = {{x1, y1}, {x2, y2}, {Coordinate(in), Coordinate(in)},
                                      {Coordinate(in), Coordinate(in)}};
      // Now and then the largest picture the walk takes.
      if (in.Below(8) == 0) graphW = graphH = kTrianglePictureLimit - 1;
      planned = PlanModiBlit(area, corners, graphW, graphH, &modiPlan);
      dest = modiPlan.dest;
      sourceRect = {0, 0, graphW, graphH};
      if (planned) FuzzCheck(modiPlan.triangleCount >= 1 && modiPlan.triangleCount <= 2);
      break;
    }
    case kBox:
      planned = PlanFillBox(area, x1, y1, x2, y2, &dest);
      break;
    case kShape: {
      const bool outline = in.Below(2) == 0;
      switch (in.Below(3)) {
        case 0:
          shape = OvalShape(x1, y1, ShapeSize(in), ShapeSize(in), outline);
          break;
        case 1:
          shape = TriangleShape(x1, y1, x2, y2, Coordinate(in), Coordinate(in));
          shape.outline = outline;
          break;
        default:
          shape = ThickLineShape(x1, y1, x2, y2, ShapeSize(in));
          break;
      }
      dest = ShapeBounds(shape, area);
      planned = NonEmpty(dest);
      // Every span lies in its row of the bounds, left to right and apart; the rows outside the
      // bounds and the area have none.
      for (int y = area.top - 2; y < area.bottom + 2; ++y) {
        ShapeSpan spans[kShapeRowSpans];
        const int count = ShapeRowSpans(shape, y, area, spans);
        FuzzCheck(count >= 0 && count <= kShapeRowSpans);
        if (count > 0) FuzzCheck(planned && y >= dest.top && y < dest.bottom);
        for (int i = 0; i < count; ++i) {
          FuzzCheck(spans[i].left < spans[i].right);
          FuzzCheck(spans[i].left >= dest.left && spans[i].right <= dest.right);
          if (i > 0) FuzzCheck(spans[i].left > spans[i - 1].right);
        }
      }
      break;
    }
    default:
      // Now and then upright or level.
      if (in.Below(4) == 0)
        x2 = x1;
      else if (in.Below(4) == 0)
        y2 = y1;
      planned = PlanLine(area, x1, y1, x2, y2, &linePlan);
      dest = linePlan.box;
      if (planned) {
        FuzzCheck(linePlan.x1 >= area.left && linePlan.x1 < area.right && linePlan.y1 >= area.top &&
                  linePlan.y1 < area.bottom);
        FuzzCheck(linePlan.x1 != linePlan.x2 || linePlan.y1 != linePlan.y2);
      }
      break;
  }
  if (!planned) return 0;
  FuzzCheck(NonEmpty(dest) && Inside(dest, area) && Inside(dest, target));
  const bool hasSource = member == kGraph || member == kExtend || member == kModi;
  // A four-corner picture too large to hold is one row standing for every row (pitch 0).
  const bool oneRow =
      member == kModi && std::int64_t{Width(sourceRect)} * Height(sourceRect) > kMaxSourcePixels;
  if (hasSource && !oneRow &&
      std::int64_t{Width(sourceRect)} * Height(sourceRect) > kMaxSourcePixels)
    return 0;
  if (bpp < 1 || bpp > 4) return 0;

  // The target with a copy kept, the destination read (the target itself or an exact copy of
  // the rectangle), the source and its alpha plane at exactly the planned size.
  GuardedPicture targetPicture(targetW, targetH, bpp, bottomUp);
  for (int y = 0; y < targetH; ++y)
    for (int x = 0; x < targetW; ++x) targetPicture.Set(x, y, in.Word());
  std::vector<std::uint32_t> before;
  for (int y = 0; y < targetH; ++y)
    for (int x = 0; x < targetW; ++x) before.push_back(targetPicture.Get(x, y));
  GuardedPicture readPicture(Width(dest), Height(dest), bpp, false);
  for (int y = 0; y < Height(dest); ++y)
    for (int x = 0; x < Width(dest); ++x)
      readPicture.Set(x, y, targetPicture.Get(dest.left + x, dest.top + y));
  const BlitPixels destPixels{targetPicture.At(dest.left, dest.top), targetPicture.Pitch()};
  const BlitPixels readPixels = readCopy ? readPicture.Pixels() : destPixels;

  const int sourceW = hasSource ? Width(sourceRect) : 1,
            sourceH = hasSource && !oneRow ? Height(sourceRect) : 1;
  GuardedPicture source(sourceW, sourceH, bpp, bottomUp);
  GuardedPicture alpha(sourceW, sourceH, 1, bottomUp);
  // A plain copy gets pixels that name their own place, when the layout holds enough bits.
  const bool plainCopy =
      hasSource && blend.mode == BlendNone && !withAlpha && !transparent &&
      blend.brightness == 0xFFFFFF && bpp >= 2 &&
      (bpp == 4 ? sourceW <= 0xFFFF && sourceH <= 0xFFFF : sourceW <= 0xFF && sourceH <= 0xFF);
  const int placeBits = bpp == 4 ? 16 : 8;
  for (int y = 0; y < sourceH; ++y) {
    for (int x = 0; x < sourceW; ++x) {
      source.Set(x, y, plainCopy ? std::uint32_t(x) << placeBits | std::uint32_t(y) : in.Word());
      alpha.Set(x, y, in.Byte());
    }
  }
  const std::uint8_t* alphaPixels = withAlpha ? alpha.At(0, 0) : nullptr;
  const BlitPixels sourcePixels =
      oneRow ? BlitPixels{source.At(0, 0), 0} : source.Pixels();
  const std::ptrdiff_t alphaPitch = oneRow ? 0 : alpha.Pitch();

  switch (member) {
    case kGraph:
      RunGraphBlit(blit, blend, transparent, key, graphPlan, destPixels, readPixels,
                   source.Pixels(), alphaPixels, alpha.Pitch());
      break;
    case kExtend:
      RunExtendBlit(blit, blend, transparent, key, extendPlan, destPixels, readPixels,
                    source.Pixels(), alphaPixels, alpha.Pitch());
      break;
    case kModi:
      RunModiBlit(blit, blend, transparent, key, modiPlan, destPixels, readPixels, sourcePixels,
                  alphaPixels, alphaPitch);
      break;
    case kBox:
      RunFillBox(blit, blend, color, rawColor, dest, destPixels, readPixels);
      break;
    case kShape:
      RunShape(blit, blend, color, rawColor, shape, area, dest, destPixels, readPixels);
      break;
    default:
      RunLine(blit, blend, color, rawColor, linePlan, destPixels, readPixels);
      break;
  }

  // A graph at its own size runs the fast loops where they apply: the scalar loops, run on the
  // target as it was, must leave the same pixels.
  if (member == kGraph) {
    GuardedPicture scalarPicture(targetW, targetH, bpp, bottomUp);
    for (int y = 0; y < targetH; ++y)
      for (int x = 0; x < targetW; ++x)
        scalarPicture.Set(x, y, before[std::size_t(y) * targetW + x]);
    const BlitPixels scalarDest{scalarPicture.At(dest.left, dest.top), scalarPicture.Pitch()};
    g_blitScalarLoopsOnly = true;
    RunGraphBlit(blit, blend, transparent, key, graphPlan, scalarDest,
                 readCopy ? readPicture.Pixels() : scalarDest, source.Pixels(), alphaPixels,
                 alpha.Pitch());
    g_blitScalarLoopsOnly = false;
    for (int y = 0; y < targetH; ++y)
      for (int x = 0; x < targetW; ++x)
        FuzzCheck(scalarPicture.Get(x, y) == targetPicture.Get(x, y));
  }

  // Nothing outside the destination rectangle changed.
  for (int y = 0; y < targetH; ++y)
    for (int x = 0; x < targetW; ++x)
      if (x < dest.left || x >= dest.right || y < dest.top || y >= dest.bottom)
        FuzzCheck(targetPicture.Get(x, y) == before[std::size_t(y) * targetW + x]);

  // A plain copy (drawn on 16 and 32 bits) shows the mapped source pixels, and reaches every
  // edge of the planned source rectangle.
  if (plainCopy && blit.bitDepth != 24 && member == kModi) {
    const std::uint32_t placeMask = (1u << placeBits) - 1;
    for (int y = dest.top; y < dest.bottom; ++y)
      for (int x = dest.left; x < dest.right; ++x) {
        const std::uint32_t p = targetPicture.Get(x, y);
        if (p == before[std::size_t(y) * targetW + x]) continue;
        FuzzCheck(static_cast<int>((p >> placeBits) & placeMask) < sourceW &&
                  static_cast<int>(p & placeMask) < sourceH);
      }
  } else if (plainCopy && blit.bitDepth != 24) {
    const std::uint32_t placeMask = (1u << placeBits) - 1;
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (int y = dest.top; y < dest.bottom; ++y) {
      for (int x = dest.left; x < dest.right; ++x) {
        const std::uint32_t p = targetPicture.Get(x, y);
        const int sx = static_cast<int>((p >> placeBits) & placeMask) + sourceRect.left;
        const int sy = static_cast<int>(p & placeMask) + sourceRect.top;
        minX = std::min(minX, sx);
        maxX = std::max(maxX, sx);
        minY = std::min(minY, sy);
        maxY = std::max(maxY, sy);
        if (member == kGraph) {
          FuzzCheck(sx == x - dest.left + sourceRect.left && sy == y - dest.top + sourceRect.top);
        } else {
          const std::int64_t left = std::min(x1, x2), top = std::min(y1, y2);
          const std::int64_t w = std::int64_t{std::max(x1, x2)} - left;
          const std::int64_t h = std::int64_t{std::max(y1, y2)} - top;
          FuzzCheck(sx == MappedPixel(x - left, w, graphW, x2 < x1));
          FuzzCheck(sy == MappedPixel(y - top, h, graphH, y2 < y1));
        }
      }
    }
    FuzzCheck(minX == sourceRect.left && maxX == sourceRect.right - 1);
    FuzzCheck(minY == sourceRect.top && maxY == sourceRect.bottom - 1);
  }
  return 0;
}
