// The 2D drawing members on DirectDraw surfaces. A graph at its own size is a hardware copy when
// no per-pixel work is asked for; everything else goes to the software blitters over the target
// and source surfaces locked and kept locked across draws (draw2d/lock_hold.h): a software draw
// costs its pixels, not a platform lock each. Every hardware access lets the held locks go first.
// A graph drawn onto its own surface alone takes the older frame, copies in the work surfaces
// (destination pixels in video memory to WorkSurface1, video-memory sources to WorkSurface2) and
// locks for the duration of the one call, so that it reads the pixels as they were.
#include <limits>

#include "core/fatal.h"
#include "core/log.h"
#include "draw2d/blitter.h"
#include "draw2d/display.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw_internal.h"
#include "draw2d/draw_state.h"
#include "draw2d/lock_hold.h"
#include "draw2d/surface2d.h"

namespace {

struct LockedSurface {
  IDirectDrawSurface7* surface = nullptr;
  std::uint8_t* pixels = nullptr;
  std::ptrdiff_t pitch = 0;
  bool owner = false;  // this lock must be undone
};

bool LockSurface(IDirectDrawSurface7* surface, DWORD flags, LockedSurface* out) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (FAILED(surface->Lock(nullptr, &desc, flags, nullptr))) return false;
  *out = {surface, static_cast<std::uint8_t*>(desc.lpSurface), desc.lPitch, true};
  return true;
}

bool LockForHold(void* surface, bool write, std::uint8_t** pixels, std::ptrdiff_t* pitch) {
  LockedSurface locked;
  const DWORD flags = DDLOCK_WAIT | (write ? 0 : DDLOCK_READONLY);
  if (!LockSurface(static_cast<IDirectDrawSurface7*>(surface), flags, &locked)) return false;
  *pixels = locked.pixels;
  *pitch = locked.pitch;
  return true;
}

// A surface lost while held fails its unlock; it is locked again, and its loss seen, at its next
// draw.
void UnlockHeld(void* surface) { static_cast<IDirectDrawSurface7*>(surface)->Unlock(nullptr); }

constexpr SurfaceLockOps kDirectDrawLockOps{LockForHold, UnlockHeld};

// The surface from the held locks (locked now when it is not held yet), as a lock this call
// does not undo.
bool HoldSurface(IDirectDrawSurface7* surface, bool write, LockedSurface* out) {
  if (!SurfaceLockOpsInUse()) SetSurfaceLockOps(&kDirectDrawLockOps);
  HeldLock held{};
  if (!HoldSurfaceLock(surface, write, &held)) return false;
  *out = {surface, held.pixels, held.pitch, false};
  return true;
}

// The primary surface is never left locked: the window's own drawing and the present reach it
// outside the library's calls.
void LetGoOfPrimary() {
  if (SurfaceLockHeld(g_display.primary)) ReleaseHeldLocks();
}

// A surface already locked by this call (a source that is also the target) is read through the
// same lock.
bool LockOrShare(IDirectDrawSurface7* surface, DWORD flags, const LockedSurface& other,
                 LockedSurface* out) {
  if (surface == other.surface) {
    *out = other;
    out->owner = false;
    return true;
  }
  return LockSurface(surface, flags, out);
}

void UnlockSurface(LockedSurface* locked) {
  if (locked->owner) locked->surface->Unlock(nullptr);
  locked->owner = false;
}

BlitPixels At(const LockedSurface& locked, int x, int y) {
  const int bytes = g_display.blitFormat.layout.bytes;
  return BlitPixels{locked.pixels + y * locked.pitch + static_cast<std::ptrdiff_t>(x) * bytes,
                    locked.pitch};
}

// The work surfaces have the screen's size.
bool FitsWorkSurface(const PixelRect& rect, int x, int y) {
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  return x >= 0 && y >= 0 && x + (rect.right - rect.left) <= width &&
         y + (rect.bottom - rect.top) <= height;
}

// A rectangle of target coordinates where it lies in the target surface: moved by the
// window-clip origin.
PixelRect OnTarget(const PixelRect& r) {
  const int ox = g_drawState.windowClip.left;
  const int oy = g_drawState.windowClip.top;
  return PixelRect{r.left + ox, r.top + oy, r.right + ox, r.bottom + oy};
}

RECT AsRect(const PixelRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Copies rect of `from` to `to` at (x, y), when it fits the work surface there. Without the copy
// the caller reads the pixels where they are.
bool CopyToWork(IDirectDrawSurface7* to, IDirectDrawSurface7* from, const PixelRect& rect, int x,
                int y) {
  if (!to || !from || !FitsWorkSurface(rect, x, y)) return false;
  return SurfaceCopy(to, from, x, y, AsRect(rect), -1) == 0;
}

BlitBlend CurrentBlend() {
  return BlitBlend{g_drawState.blendMode, g_drawState.blendParam, g_drawState.brightness};
}

// Where a source's pixels are read: its own surface at the given rectangle, or WorkSurface2 at
// (0, 0) after a copy.
struct SourceRead {
  IDirectDrawSurface7* surface;
  int x, y;
};

SourceRead ReadSourceFrom(const SurfaceData* data, const PixelRect& rect) {
  if (!data->systemMemory && CopyToWork(g_display.workSurface2, data->surface, rect, 0, 0))
    return SourceRead{g_display.workSurface2, 0, 0};
  return SourceRead{data->surface, rect.left, rect.top};
}

const std::uint8_t* AlphaAt(const SurfaceData* data, int x, int y) {
  if (!data->alphaChannel || !data->alphaBlock) return nullptr;
  return data->alphaBlock + static_cast<std::ptrdiff_t>(y) * data->alphaPitch + x;
}

// The three locks of a graph member: target, source and (when a copy was made) WorkSurface1.
// Each failure is logged with the member's own message; what was locked is unlocked again.
struct GraphLocks {
  LockedSurface target, source, read;
};

bool LockGraphSurfaces(IDirectDrawSurface7* source, bool readCopy, const char* const (&messages)[3],
                       GraphLocks* locks) {
  if (!LockSurface(g_drawState.targetSurface, DDLOCK_WAIT, &locks->target)) {
    WriteLog(messages[0]);
    return false;
  }
  if (!LockOrShare(source, DDLOCK_WAIT | DDLOCK_READONLY, locks->target, &locks->source)) {
    UnlockSurface(&locks->target);
    WriteLog(messages[1]);
    return false;
  }
  if (readCopy &&
      !LockSurface(g_display.workSurface1, DDLOCK_WAIT | DDLOCK_READONLY, &locks->read)) {
    UnlockSurface(&locks->source);
    UnlockSurface(&locks->target);
    WriteLog(messages[2]);
    return false;
  }
  return true;
}

void UnlockGraphSurfaces(GraphLocks* locks) {
  UnlockSurface(&locks->read);
  UnlockSurface(&locks->source);
  UnlockSurface(&locks->target);
}

// A graph drawn onto its own surface. The destination rectangle (target coordinates) is read
// from a copy in WorkSurface1 at (0, 0) when `wantsReadCopy` and the copy can be made, else where
// it is; the source rectangle (in its SurfaceData surface) in place or from a copy in
// WorkSurface2. run(target, destRead, source) gets each at its rectangle's top-left, under the
// three locks, taken for this call alone.
template <typename Run>
int RunOnOwnSurface(const SurfaceData* data, const PixelRect& destRect, const PixelRect& sourceRect,
                   bool wantsReadCopy, const char* const (&messages)[3], Run run) {
  ReleaseHeldLocks();
  const PixelRect dest = OnTarget(destRect);
  const bool readCopy =
      wantsReadCopy && CopyToWork(g_display.workSurface1, g_drawState.targetSurface, dest, 0, 0);
  const SourceRead source = ReadSourceFrom(data, sourceRect);
  GraphLocks locks;
  if (!LockGraphSurfaces(source.surface, readCopy, messages, &locks)) return -1;
  const BlitPixels target = At(locks.target, dest.left, dest.top);
  run(target, readCopy ? At(locks.read, 0, 0) : target, At(locks.source, source.x, source.y));
  UnlockGraphSurfaces(&locks);
  return 0;
}

// The frame of the graph members. The target and the source are taken from the held locks and
// run(target, destRead, source) gets each at its rectangle's top-left, the destination read where
// it is written. A graph drawn onto the surface it is read from takes the per-call frame instead
// (RunOnOwnSurface).
template <typename Run>
int RunGraphMember(const SurfaceData* data, const PixelRect& destRect, const PixelRect& sourceRect,
                   bool wantsReadCopy, const char* const (&messages)[3], Run run) {
  if (data->surface == g_drawState.targetSurface)
    return RunOnOwnSurface(data, destRect, sourceRect, wantsReadCopy, messages, run);
  const PixelRect dest = OnTarget(destRect);
  LockedSurface target;
  LockedSurface source;
  if (!HoldSurface(g_drawState.targetSurface, true, &target)) {
    WriteLog(messages[0]);
    return -1;
  }
  if (!HoldSurface(data->surface, false, &source)) {
    WriteLog(messages[1]);
    return -1;
  }
  const BlitPixels out = At(target, dest.left, dest.top);
  run(out, out, At(source, sourceRect.left, sourceRect.top));
  LetGoOfPrimary();
  return 0;
}

// The scaled and four-corner members over the frame: `run` is RunExtendBlit or RunModiBlit, and
// the source rectangle holds every pixel it reads. Drawn onto its own surface, the destination is
// read from a copy when the member blends and the target lies in video memory or the source
// brings an alpha plane; 8-bit screens only copy.
template <class Plan>
using SourceRun = void (*)(const BlitFormat& format, const BlitBlend& blend, int transparent,
                           std::uint32_t key, const Plan& plan, BlitPixels dest,
                           BlitPixels destRead, BlitPixels source, const std::uint8_t* alpha,
                           std::ptrdiff_t alphaPitch);

template <class Plan>
int RunScaledMember(const SurfaceData* data, const Plan& plan, const PixelRect& sourceRect,
                    int transparent, const char* const (&messages)[3], SourceRun<Plan> run) {
  const BlitBlend blend = CurrentBlend();
  const bool readCopy = !ScreenIs8Bit() && blend.mode != BlendNone &&
                        (g_drawState.targetInVideoMemory || data->alphaChannel);
  return RunGraphMember(data, plan.dest, sourceRect, readCopy, messages,
                        [&](BlitPixels target, BlitPixels read, BlitPixels source) {
                          run(g_display.blitFormat, blend, transparent, SurfaceDataScreenKey(data),
                              plan, target, read, source,
                              AlphaAt(data, sourceRect.left, sourceRect.top), data->alphaPitch);
                        });
}

// The start of the scaled and four-corner members: pending 3D drawing is finished, and the
// graph's first piece and the record of its pixels are looked up. False (the call fails)
// without a DirectDraw object, a target or the piece.
bool BeginGraphMember(const GraphData* graph, const Surface2D** surface, const SurfaceData** data) {
  if (!g_display.directDraw || !g_drawState.targetSurface || !graph || graph->surfaceCount == 0)
    return false;
  FlushDrawing3DBefore2D();
  *surface = GetSurface2D(static_cast<int>(graph->surfaceHandles[0]));
  *data = GetSurface2DData(*surface);
  return *data && (*data)->surface;
}

// Boxes, lines and shapes: the target is taken from the held locks around `run(out, read)`, the
// destination read where it is written; a failed lock ends the program.
template <typename Run>
void RunOnShape(const PixelRect& box, const char* targetMessage, Run run) {
  const PixelRect dest = OnTarget(box);
  LockedSurface target;
  if (!HoldSurface(g_drawState.targetSurface, true, &target)) FatalStop(targetMessage);
  const BlitPixels out = At(target, dest.left, dest.top);
  run(out, out);
  LetGoOfPrimary();
}

int Truncated(float value) {
  // Cut toward zero, kept inside the int range.
  if (!(value > static_cast<float>(std::numeric_limits<int>::min())))
    return std::numeric_limits<int>::min();
  if (!(value < static_cast<float>(std::numeric_limits<int>::max())))
    return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

// G_DDraw_DrawGraph's software path for a planned rectangle.
int DrawGraphSoftware(const GraphBlitPlan& plan, const SurfaceData* data, int transparent,
                      std::uint32_t key) {
  static const char* const kMessages[3] = {
      "転送先サーフェスのロックに失敗しました in G_DDraw_DrawGraph \n",
      "転送元１サーフェスのロックに失敗しました in G_DDraw_DrawGraph \n",
      "転送元２サーフェスのロックに失敗しました in G_DDraw_DrawGraph \n"};
  const BlitBlend blend = CurrentBlend();
  const bool readCopy =
      (blend.mode != BlendNone && g_drawState.targetInVideoMemory) || data->alphaChannel;
  return RunGraphMember(
      data, plan.dest, plan.source, readCopy, kMessages,
      [&](BlitPixels target, BlitPixels read, BlitPixels source) {
        RunGraphBlit(g_display.blitFormat, blend, transparent, key, plan, target, read, source,
                     AlphaAt(data, plan.source.left, plan.source.top), data->alphaPitch);
      });
}

bool ScreenSizedAtLeast(const PixelRect& rect) {
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  return rect.right - rect.left >= width && rect.bottom - rect.top >= height;
}

// Per-pixel work is needed for blending, brightness and an alpha plane; BlendAlpha at 255 with
// white brightness on an opaque graph is a plain copy.
bool NeedsSoftware(const SurfaceData* data) {
  if (ScreenIs8Bit()) return false;
  const DrawingState& state = g_drawState;
  const bool white = state.brightness == 0xFFFFFF;
  if (data->alphaChannel) return true;
  if (!white) return true;
  if (state.blendMode == BlendAlpha && state.blendParam == 255) return false;
  return state.blendMode != BlendNone;
}

// A copy this small goes to the blitter over the held locks: under Wine a hardware copy waits for
// wined3d's command stream, about 17 us for a keyed 32x32 sprite against well under one in the
// blitter (bench_bunnymark's 2d-keyed case), while the screen-sized copies of bench_frame are
// faster in hardware. 8-bit screens, the front screen (never held) and a graph copied onto its
// own surface keep the hardware copy.
constexpr long long kSoftwareCopyMaxPixels = 64 * 64;

bool CopiesFasterInSoftware(const GraphBlitPlan& plan, const SurfaceData* data) {
  if (ScreenIs8Bit() || data->surface == g_drawState.targetSurface ||
      g_drawState.targetSurface == g_display.primary)
    return false;
  const long long width = plan.dest.right - plan.dest.left;
  const long long height = plan.dest.bottom - plan.dest.top;
  return width * height <= kSoftwareCopyMaxPixels;
}

int HardwareCopy(const GraphBlitPlan& plan, const SurfaceData* data, int transparent) {
  ReleaseHeldLocks();
  IDirectDrawSurface7* target = g_drawState.targetSurface;
  const int x = plan.dest.left + g_drawState.windowClip.left;
  const int y = plan.dest.top + g_drawState.windowClip.top;
  RECT source{plan.source.left, plan.source.top, plan.source.right, plan.source.bottom};
  if (!g_drawState.targetInVideoMemory && !data->systemMemory && g_display.useBitBltForCopy) {
    if (!transparent) {
      SurfaceCopy(target, data->surface, x, y, source, 1);
      return 0;
    }
    if (ScreenSizedAtLeast(plan.dest)) {
      // GDI cannot key: the picture goes through WorkSurface1, whose own key is 0.
      SurfaceCopy(g_display.workSurface1, data->surface, 0, 0, source, 1);
      RECT work{0, 0, source.right - source.left, source.bottom - source.top};
      target->BltFast(x, y, g_display.workSurface1, &work, DDBLTFAST_SRCCOLORKEY);
      return 0;
    }
  }
  target->BltFast(x, y, data->surface, &source,
                  transparent ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_NOCOLORKEY);
  return 0;
}

}  // namespace

int G_DDraw_DrawGraph(int x, int y, int piece, int transparent) {
  if (!g_display.directDraw) return -1;
  const Surface2D* surface = GetSurface2D(piece);
  const SurfaceData* data = GetSurface2DData(surface);
  if (!data || !data->surface || !g_drawState.targetSurface) return -1;
  FlushDrawing3DBefore2D();
  GraphBlitPlan plan{};
  if (!PlanGraphBlit(CurrentDrawArea(), x, y, surface->sourceX, surface->sourceY, surface->width,
                     surface->height, &plan))
    return 0;
  if (NeedsSoftware(data) || CopiesFasterInSoftware(plan, data))
    return DrawGraphSoftware(plan, data, transparent, SurfaceDataScreenKey(data));
  return HardwareCopy(plan, data, transparent);
}

int DrawGraph2D(int x, int y, const GraphData* graph, int transparent) {
  if (graph->surfaceCount == 0) return -1;
  return G_DDraw_DrawGraph(x, y, static_cast<int>(graph->surfaceHandles[0]), transparent);
}

int PutLineBoxSoftware(int x1, int y1, int x2, int y2, unsigned int color) {
  // Top row, right column, bottom row, left column, each end point left out.
  const int lines[4][4] = {{x1, y1, x2, y1},
                           {x2 - 1, y1 + 1, x2 - 1, y2},
                           {x1, y2 - 1, x2 - 1, y2 - 1},
                           {x1, y1 + 1, x1, y2 - 1}};
  int result = 0;
  for (const auto& l : lines) result |= G_DDraw_DrawLine(l[0], l[1], l[2], l[3], color);
  return result;
}

int G_DDraw_DrawExtendGraph(int x1, int y1, int x2, int y2, const GraphData* graph,
                            int transparent) {
  const Surface2D* surface = nullptr;
  const SurfaceData* data = nullptr;
  if (!BeginGraphMember(graph, &surface, &data)) return -1;
  // The graph's own size, unmirrored, is a plain draw.
  if (x2 - static_cast<long long>(x1) == graph->width &&
      y2 - static_cast<long long>(y1) == graph->height)
    return G_DDraw_DrawGraph(x1, y1, static_cast<int>(graph->surfaceHandles[0]), transparent);

  ExtendBlitPlan plan{};
  if (!PlanExtendBlit(CurrentDrawArea(), x1, y1, x2, y2, graph->width, graph->height, &plan))
    return 0;
  static const char* const kMessages[3] = {
      "転送先サーフェスのロックに失敗しました in G_DDraw_DrawExtendGraph \n",
      "転送元サーフェス１のロックに失敗しました in G_DDraw_DrawExtendGraph \n",
      "転送元サーフェス２のロックに失敗しました in G_DDraw_DrawExtendGraph \n"};
  const PixelRect sourceRect{
      surface->sourceX + plan.source.left, surface->sourceY + plan.source.top,
      surface->sourceX + plan.source.right, surface->sourceY + plan.source.bottom};
  return RunScaledMember(data, plan, sourceRect, transparent, kMessages, RunExtendBlit);
}

int G_DDraw_DrawExtendGraphF(float x1, float y1, float x2, float y2, const GraphData* graph,
                             int transparent) {
  return G_DDraw_DrawExtendGraph(Truncated(x1), Truncated(y1), Truncated(x2), Truncated(y2), graph,
                                 transparent);
}

int G_DDraw_DrawModiGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                          const GraphData* graph, int transparent) {
  const Surface2D* surface = nullptr;
  const SurfaceData* data = nullptr;
  if (!BeginGraphMember(graph, &surface, &data)) return -1;
  const CornerPoint corners[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
  ModiBlitPlan plan{};
  if (!PlanModiBlit(CurrentDrawArea(), corners, graph->width, graph->height, &plan)) return 0;
  static const char* const kMessages[3] = {
      "転送先サーフェスのロックに失敗しました in G_DDraw_DrawModiGraph \n",
      "転送元サーフェス１のロックに失敗しました in G_DDraw_DrawModiGraph \n",
      "転送元サーフェス２のロックに失敗しました in G_DDraw_DrawModiGraph \n"};
  // The whole picture is read: each pixel's sample may fall anywhere in it.
  const PixelRect sourceRect{surface->sourceX, surface->sourceY, surface->sourceX + graph->width,
                             surface->sourceY + graph->height};
  return RunScaledMember(data, plan, sourceRect, transparent, kMessages, RunModiBlit);
}

int G_DDraw_DrawModiGraphF(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                           float y4, const GraphData* graph, int transparent) {
  return G_DDraw_DrawModiGraph(Truncated(x1), Truncated(y1), Truncated(x2), Truncated(y2),
                               Truncated(x3), Truncated(y3), Truncated(x4), Truncated(y4), graph,
                               transparent);
}

int G_DDraw_DrawFillBox(int x1, int y1, int x2, int y2, unsigned int color) {
  if (!g_display.directDraw || !g_drawState.targetSurface) return -1;
  FlushDrawing3DBefore2D();
  const BlitBlend blend = CurrentBlend();
  const std::uint32_t bright = BrightenColor(&g_screenColorFormat, color, blend.brightness);
  PixelRect box{};
  if (!PlanFillBox(CurrentDrawArea(), x1, y1, x2, y2, &box)) return 0;
  if (blend.mode == BlendNone || ScreenIs8Bit() ||
      (blend.mode == BlendAlpha && blend.param == 255)) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = bright;
    RECT rect = AsRect(OnTarget(box));
    ReleaseHeldLocks();
    g_drawState.targetSurface->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    return 0;
  }
  RunOnShape(box, "転送先サーフェスのロックに失敗しました in G_DDraw_DrawFillBox ",
             [&](BlitPixels out, BlitPixels read) {
               RunFillBox(g_display.blitFormat, blend, bright, color, box, out, read);
             });
  return 0;
}

int G_DDraw_DrawShape(const Shape& shape, unsigned int color) {
  if (!g_display.directDraw || !g_drawState.targetSurface) return -1;
  FlushDrawing3DBefore2D();
  const PixelRect area = CurrentDrawArea();
  const PixelRect bounds = ShapeBounds(shape, area);
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return 0;
  const BlitBlend blend = CurrentBlend();
  const std::uint32_t bright = BrightenColor(&g_screenColorFormat, color, blend.brightness);
  // One lock for the whole shape, however many spans it has.
  RunOnShape(bounds, "転送先サーフェスのロックに失敗しました in G_DDraw_DrawShape ",
             [&](BlitPixels out, BlitPixels read) {
               RunShape(g_display.blitFormat, blend, bright, color, shape, area, bounds, out,
                        read);
             });
  return 0;
}

int G_DDraw_DrawLine(int x1, int y1, int x2, int y2, unsigned int color) {
  if (!g_display.directDraw || !g_drawState.targetSurface) return -1;
  FlushDrawing3DBefore2D();
  LinePlan plan{};
  if (!PlanLine(CurrentDrawArea(), x1, y1, x2, y2, &plan)) return 0;
  const BlitBlend blend = CurrentBlend();
  const std::uint32_t bright = BrightenColor(&g_screenColorFormat, color, blend.brightness);
  RunOnShape(plan.box, "転送先サーフェスのロックに失敗しました in G_DDraw_DrawLine ",
             [&](BlitPixels out, BlitPixels read) {
               RunLine(g_display.blitFormat, blend, bright, color, plan, out, read);
             });
  return 0;
}
