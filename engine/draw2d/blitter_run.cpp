// The pixel halves of the software blitters: each call settles what its blend settings come to,
// then picks its loop from tables generated from blit_rows.h's templates, indexed by layout,
// blend variant, brightness and key; a graph at its own size takes the fast loop of the same
// entry where there is one (blit_fast_rows.cpp), a graph on four corners runs its loop once for
// each span of its two triangles.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "draw2d/blit_loop_table.h"
#include "draw2d/blit_pixel.h"
#include "draw2d/blit_rows.h"
#include "draw2d/blitter.h"

namespace {

// ---- Layouts ----

// -1 for depths the blitters do not draw (24 bits).
int LayoutKindOf(const BlitFormat& format) {
  switch (format.bitDepth) {
    case 8:
      return kLayoutIndex8;
    case 16:
      return format.formatIndex == kScreenFormat565   ? kLayout565
             : format.formatIndex == kScreenFormat555 ? kLayout555
                                                      : kLayoutOther16;
    case 32:
      return format.formatIndex == kScreenFormat888 ? kLayout888 : kLayoutOther32;
    default:
      return -1;
  }
}

// ---- Loop tables ----

// The loops of one source member's loop family.
struct SourceLoops {
  std::array<std::array<RowLoop, kLoopEntryCount>, kBlendLayoutCount> blend;  // [layout kind]
  std::array<RowLoop, 2> indexCopy;  // 8-bit layouts copy: [keyed]
};

template <class Family>
constexpr SourceLoops SourceLoopsOf() {
  return {{BlendLoopsOf<Family, Rgb565Blit>(), BlendLoopsOf<Family, Rgb555Blit>(),
           BlendLoopsOf<Family, Other16Blit>(), BlendLoopsOf<Family, Rgb888Blit>(),
           BlendLoopsOf<Family, Other32Blit>()},
          {&Family::template Rows<Index8Blit, BlendNone, false, false, false>,
           &Family::template Rows<Index8Blit, BlendNone, false, false, true>}};
}

constexpr SourceLoops kGraphLoops = SourceLoopsOf<ScalarBlitRows<StraightAxis>>();
constexpr SourceLoops kExtendLoops = SourceLoopsOf<ScalarBlitRows<ScaledAxis>>();
constexpr SourceLoops kModiLoops = SourceLoopsOf<TexturedSpanRows>();

// Boxes and lines: [layout kind][mode BlendNone .. BlendMul].
using LineLoop = void (*)(const BlitJob& job, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                          std::int64_t y2);
constexpr int kColorModeCount = BlendMul + 1;

template <class Layout, std::size_t... M>
constexpr std::array<RowLoop, kColorModeCount> FillLoopsOf(std::index_sequence<M...>) {
  return {&FillRows<Layout, static_cast<int>(M)>...};
}

template <class Layout, std::size_t... M>
constexpr std::array<LineLoop, kColorModeCount> LineLoopsOf(std::index_sequence<M...>) {
  return {&LineRows<Layout, static_cast<int>(M)>...};
}

constexpr auto kColorModes = std::make_index_sequence<kColorModeCount>{};

constexpr std::array<std::array<RowLoop, kColorModeCount>, kLayoutIndex8 + 1> kFillLoops = {
    FillLoopsOf<Rgb565Blit>(kColorModes),  FillLoopsOf<Rgb555Blit>(kColorModes),
    FillLoopsOf<Other16Blit>(kColorModes), FillLoopsOf<Rgb888Blit>(kColorModes),
    FillLoopsOf<Other32Blit>(kColorModes), FillLoopsOf<Index8Blit>(kColorModes)};

constexpr std::array<std::array<LineLoop, kColorModeCount>, kLayoutIndex8 + 1> kLineLoops = {
    LineLoopsOf<Rgb565Blit>(kColorModes),  LineLoopsOf<Rgb555Blit>(kColorModes),
    LineLoopsOf<Other16Blit>(kColorModes), LineLoopsOf<Rgb888Blit>(kColorModes),
    LineLoopsOf<Other32Blit>(kColorModes), LineLoopsOf<Index8Blit>(kColorModes)};

// ---- Jobs ----

bool IsWhite(std::uint32_t brightness) { return (brightness & 0xFFFFFF) == 0xFFFFFF; }

BlitJob JobFor(const BlitFormat& format, const BlitBlend& blend, const PixelRect& rect,
               BlitPixels dest, BlitPixels destRead) {
  BlitJob job{};
  job.channels = MakeBlitChannels(format.layout);
  job.terms.param = static_cast<std::uint32_t>(std::clamp(blend.param, 0, 255));
  for (int c = kRed; c <= kBlue; ++c)
    job.terms.brightness[c] = (blend.brightness >> (16 - 8 * c)) & 0xFF;
  job.keyMask = format.colorMask;
  job.dest = dest;
  job.destRead = destRead;
  job.width = std::max(0, rect.right - rect.left);
  job.height = std::max(0, rect.bottom - rect.top);
  return job;
}

// Runs a job's scalar loop (none: nothing is drawn) or, for a graph at its own size, a fast loop
// that gives the same pixels.
template <class Axis>
void RunLoop(RowLoop scalar, int kind, int entry, const BlitJob& job) {
  if (!scalar) return;
  if constexpr (std::is_same_v<Axis, StraightAxis>) {
    if (!g_blitScalarLoopsOnly) {
      if (const RowLoop fast = FastGraphLoop(kind, entry, job)) {
        fast(job);
        return;
      }
    }
  }
  scalar(job);
}

// A source member's loop for its blend settings, with its layout kind and loop entry; null when
// nothing is drawn. Settles the job's BlendAlpha complement. `mulKeyed`: whether BlendMul
// honours the key.
struct SourceLoop {
  RowLoop loop;
  int kind, entry;
};

SourceLoop SourceLoopFor(const BlitFormat& format, const BlitBlend& blend, bool keyed,
                         bool mulKeyed, bool xorDraws, const SourceLoops& loops, BlitJob* job) {
  const int kind = LayoutKindOf(format);
  if (kind < 0) return {nullptr, kind, 0};
  if (kind == kLayoutIndex8) return {loops.indexCopy[keyed], kind, LoopEntry(kCopy, false, keyed)};
  const std::uint32_t L = job->terms.param;
  // BlendAlpha leaves the destination a share of 255 - L on 16-bit layouts and 256 - L on
  // 32-bit ones; L = 0 never gets here.
  job->terms.complement = (format.bitDepth == 32 ? 256 : 255) - L;
  const bool white = IsWhite(blend.brightness);
  const int variant = BlendVariantOf(blend.mode, L, job->alpha != nullptr, white, xorDraws);
  if (variant < 0) return {nullptr, kind, 0};
  if (variant == kMul) keyed = keyed && mulKeyed;
  const int entry = LoopEntry(variant, !white, keyed);
  return {loops.blend[kind][entry], kind, entry};
}

// The graph and the scaled members.
template <class Axis>
void RunSourceRows(const BlitFormat& format, const BlitBlend& blend, bool keyed, bool mulKeyed,
                   bool xorDraws, const SourceLoops& loops, BlitJob* job) {
  if (job->width == 0 || job->height == 0) return;
  const SourceLoop chosen = SourceLoopFor(format, blend, keyed, mulKeyed, xorDraws, loops, job);
  RunLoop<Axis>(chosen.loop, chosen.kind, chosen.entry, *job);
}

// The four-corner member: the chosen loop runs once for each span of each triangle.
struct SpanDraw {
  BlitJob job;
  RowLoop loop;
  BlitPixels dest, destRead;  // at the box's top-left
  PixelRect box;
  int bytes;
};

void DrawSpan(void* context, const TriangleSpan& span) {
  SpanDraw& draw = *static_cast<SpanDraw*>(context);
  const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(span.left - draw.box.left) * draw.bytes;
  const std::ptrdiff_t row = span.row - draw.box.top;
  draw.job.dest.pixels = draw.dest.pixels + row * draw.dest.pitch + offset;
  draw.job.destRead.pixels = draw.destRead.pixels + row * draw.destRead.pitch + offset;
  draw.job.width = span.right - span.left + 1;
  draw.job.picture.u = span.u;
  draw.job.picture.v = span.v;
  draw.loop(draw.job);
}

// The colour of a box or a line made ready for its mode: the mode to run, or -1 when nothing is
// drawn. `fullAlphaFills`: BlendAlpha at 255 stores the colour (the box's hardware fill).
int PrepareColor(const BlitFormat& format, const BlitBlend& blend, std::uint32_t color,
                 std::uint32_t rawColor, bool fullAlphaFills, BlitJob* job) {
  const std::uint32_t L = job->terms.param;
  job->color = color;
  if (format.bitDepth == 8) return BlendNone;
  const BlitChannels& ch = job->channels;
  switch (blend.mode) {
    case BlendNone:
      return BlendNone;
    case BlendAlpha:
      if (L == 0) return -1;
      if (L == 255 && fullAlphaFills) return BlendNone;
      job->terms.complement = 255 - L;
      job->color = ScaleChannels(ch, L, color);
      return BlendAlpha;
    case BlendAdd:
    case BlendSub:
      if (L == 0) return -1;
      job->color = ScaleChannels(ch, L, color);
      return blend.mode;
    case BlendMul:
      job->color = rawColor;  // the colour as given, without brightness
      return BlendMul;
    default:
      return -1;
  }
}

}  // namespace

bool g_blitScalarLoopsOnly = false;

void RunGraphBlit(const BlitFormat& format, const BlitBlend& blend, int transparent,
                  std::uint32_t key, const GraphBlitPlan& plan, BlitPixels dest,
                  BlitPixels destRead, BlitPixels source, const std::uint8_t* alpha,
                  std::ptrdiff_t alphaPitch) {
  BlitJob job = JobFor(format, blend, plan.dest, dest, destRead);
  job.source = source;
  job.alpha = alpha;
  job.alphaPitch = alphaPitch;
  job.key = key & job.keyMask;
  RunSourceRows<StraightAxis>(format, blend, transparent != 0, false, format.bitDepth == 16,
                              kGraphLoops, &job);
}

void RunExtendBlit(const BlitFormat& format, const BlitBlend& blend, int transparent,
                   std::uint32_t key, const ExtendBlitPlan& plan, BlitPixels dest,
                   BlitPixels destRead, BlitPixels source, const std::uint8_t* alpha,
                   std::ptrdiff_t alphaPitch) {
  if (plan.stepX < 1 || plan.stepY < 1) return;
  BlitJob job = JobFor(format, blend, plan.dest, dest, destRead);
  job.source = source;
  job.alpha = alpha;
  job.alphaPitch = alphaPitch;
  job.columns = {plan.stepX, plan.coverX, plan.source.right - plan.source.left - 1,
                 plan.mirrorX != 0};
  job.rows = {plan.stepY, plan.coverY, plan.source.bottom - plan.source.top - 1, plan.mirrorY != 0};
  if (job.columns.last < 0 || job.rows.last < 0) return;
  // An 8-bit graph's transparent pixels are those of value 0.
  job.key = format.bitDepth == 8 ? 0 : key & job.keyMask;
  RunSourceRows<ScaledAxis>(format, blend, transparent != 0, true, false, kExtendLoops, &job);
}

void RunModiBlit(const BlitFormat& format, const BlitBlend& blend, int transparent,
                 std::uint32_t key, const ModiBlitPlan& plan, BlitPixels dest, BlitPixels destRead,
                 BlitPixels source, const std::uint8_t* alpha, std::ptrdiff_t alphaPitch) {
  SpanDraw draw{JobFor(format, blend, plan.dest, dest, destRead),
                nullptr,
                dest,
                destRead,
                plan.dest,
                format.layout.bytes};
  BlitJob& job = draw.job;
  job.source = source;
  job.alpha = alpha;
  job.alphaPitch = alphaPitch;
  job.height = 1;
  job.picture.width = plan.width;
  job.picture.height = plan.height;
  // An 8-bit graph's transparent pixels are those of value 0.
  job.key = format.bitDepth == 8 ? 0 : key & job.keyMask;
  draw.loop = SourceLoopFor(format, blend, transparent != 0, true, false, kModiLoops, &job).loop;
  if (!draw.loop) return;
  const TriangleArea area{plan.dest.left, plan.dest.top, plan.dest.right, plan.dest.bottom};
  for (int i = 0; i < plan.triangleCount; ++i) {
    const TriangleSetup& triangle = plan.triangles[i];
    job.picture.dudx = triangle.dudx;
    job.picture.dvdx = triangle.dvdx;
    WalkTriangle(triangle, area, DrawSpan, &draw);
  }
}

void RunFillBox(const BlitFormat& format, const BlitBlend& blend, std::uint32_t color,
                std::uint32_t rawColor, const PixelRect& box, BlitPixels dest,
                BlitPixels destRead) {
  const int kind = LayoutKindOf(format);
  if (kind < 0) return;
  BlitJob job = JobFor(format, blend, box, dest, destRead);
  const int mode = PrepareColor(format, blend, color, rawColor, true, &job);
  if (mode >= 0) kFillLoops[kind][mode](job);
}

void RunShape(const BlitFormat& format, const BlitBlend& blend, std::uint32_t color,
              std::uint32_t rawColor, const Shape& shape, const PixelRect& area,
              const PixelRect& bounds, BlitPixels dest, BlitPixels destRead) {
  const int kind = LayoutKindOf(format);
  if (kind < 0) return;
  BlitJob job = JobFor(format, blend, bounds, dest, destRead);
  const int mode = PrepareColor(format, blend, color, rawColor, true, &job);
  if (mode < 0) return;
  const RowLoop fill = kFillLoops[kind][mode];
  const int pixelBytes = format.bitDepth / 8;
  // Each span is a box one row high, at its own place of the bounds.
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    ShapeSpan spans[kShapeRowSpans];
    const int count = ShapeRowSpans(shape, y, area, spans);
    for (int i = 0; i < count; ++i) {
      const std::ptrdiff_t offset =
          (y - bounds.top) * dest.pitch + std::ptrdiff_t{spans[i].left - bounds.left} * pixelBytes;
      const std::ptrdiff_t readOffset = (y - bounds.top) * destRead.pitch +
                                        std::ptrdiff_t{spans[i].left - bounds.left} * pixelBytes;
      BlitJob row = job;
      row.dest = BlitPixels{dest.pixels + offset, dest.pitch};
      row.destRead = BlitPixels{destRead.pixels + readOffset, destRead.pitch};
      row.width = spans[i].right - spans[i].left;
      row.height = 1;
      fill(row);
    }
  }
}

void RunLine(const BlitFormat& format, const BlitBlend& blend, std::uint32_t color,
             std::uint32_t rawColor, const LinePlan& plan, BlitPixels dest, BlitPixels destRead) {
  const int kind = LayoutKindOf(format);
  if (kind < 0) return;
  BlitJob job = JobFor(format, blend, plan.box, dest, destRead);
  const int mode = PrepareColor(format, blend, color, rawColor, false, &job);
  if (mode < 0) return;
  const std::int64_t left = plan.box.left, top = plan.box.top;
  kLineLoops[kind][mode](job, plan.x1 - left, plan.y1 - top, plan.x2 - left, plan.y2 - top);
}
