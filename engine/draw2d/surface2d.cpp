/*
 * Keeps the table of 2D surfaces, ties them to the graphs that hold their handles, and points
 * drawing at its target surface. AddSurface2D either makes a new pixel record or takes another
 * reference on an existing one, and DeleteSurface2D gives that reference back, so shared pixels
 * outlive the graph they came from. When the display is reset or its surfaces are lost, the
 * release, recreate and restore passes walk the same table and leave its records and handles in
 * place. SetTargetSurface2D leaves its result in g_drawState.
 */
#include "draw2d/surface2d.h"

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_storage.h"
#include "pelto.h"

Surface2DTable g_surface2D;

// The result is the new handle; callers take -1 as failure. With `shared` given, `request` goes
// unused, since the existing pixels already have their format.
int AddSurface2D(int width, int height, int xInGraph, int yInGraph, int owner,
                 const Surface2D* shared, int sourceX, int sourceY,
                 const SurfaceFormatRequest* request) {
  if (!g_display.directDraw) return WriteLog("Peltoが初期化されていません\n");
  // The record keeps sizes and positions in 16 signed bits.
  if (width > kSurface2DSideMax || height > kSurface2DSideMax)
    return WriteLog("２Ｄグラフィックの大きさが許容量を越えました\n");
  // The table is zero from load: it takes its type and size on first use.
  if (g_surface2D.header.slotCount == 0) ResetHandleTable(&g_surface2D);
  if (g_surface2D.header.count >= HandleSlotCount(HANDLE_SURFACE2D))
    return WriteLog("２Ｄグラフィックの量が許容量を越えました\n");
  // Zeroed memory leaves deletionFlag null, which DeleteSurface2D relies on when no owner has
  // registered a flag.
  auto* surface = static_cast<Surface2D*>(PELTO_ALLOC_ZEROED(sizeof(Surface2D)));
  if (!surface) return WriteLog("メモリの確保に失敗しました in AddSurface2D \n");

  int data = -1;
  if (shared) {
    data = static_cast<int>(shared->surfaceData);
    // A refused reference becomes -1, so both ways of getting pixels share the failure path below,
    // where only the Surface2D itself has to be freed.
    if (AddSurfaceDataRef(data) == -1) data = -1;
  } else {
    data = AddSurfaceData(1, width, height, g_drawState.transparentColor, request);
  }
  if (data == -1) {
    FreeTracked(surface);
    return WriteLog("メモリの確保に失敗しました in AddSurface2D \n");
  }
  surface->xInGraph = static_cast<std::int16_t>(xInGraph);
  surface->yInGraph = static_cast<std::int16_t>(yInGraph);
  surface->sourceX = static_cast<std::int16_t>(sourceX);
  surface->sourceY = static_cast<std::int16_t>(sourceY);
  surface->width = static_cast<std::int16_t>(width);
  surface->height = static_cast<std::int16_t>(height);
  surface->owner = owner;
  surface->surfaceData = static_cast<std::uint32_t>(data);
  return AddHandleRecord(&g_surface2D, surface);
}

Surface2D* GetSurface2D(int handle) { return GetHandleRecord(&g_surface2D, handle); }

SurfaceData* GetSurface2DData(const Surface2D* surface) {
  return surface ? GetSurfaceData(static_cast<int>(surface->surfaceData)) : nullptr;
}

int SetSurface2DDeletionFlag(int handle, std::int32_t* flag) {
  return RegisterDeletionFlag(GetSurface2D(handle), flag);
}

// A handle without a record counts as done and gives 0. The record leaves the table first, but its
// memory stays until the end because its data handle and flag are still read.
int DeleteSurface2D(int handle) {
  Surface2D* surface = RemoveHandleRecord(&g_surface2D, handle);
  if (!surface) return 0;
  const int data = static_cast<int>(surface->surfaceData);
  // Only a count of 0 destroys the pixels; a source graph can therefore go before the graphs
  // derived from it.
  if (ReleaseSurfaceDataRef(data) == 0) DeleteSurfaceData(data);
  // Owners that registered a flag learn of the deletion, as they do for graphs.
  if (surface->deletionFlag) *surface->deletionFlag = 1;
  FreeTracked(surface);
  return 0;
}

int DeleteAllSurface2D() {
  if (!g_display.directDraw) return -1;
  // The callback removes the very record being visited, so the walk has to bear removals as it
  // goes.
  ForEachHandle(&g_surface2D, DeleteSurface2D);
  return 0;
}

int DeleteGraphSurfaces2D(GraphData* graph) {
  int result = 0;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i)
    result |= DeleteSurface2D(static_cast<int>(graph->surfaceHandles[i]));
  // With the count at 0 the stale handles left in the array are no longer looked at, and a second
  // call does nothing.
  graph->surfaceCount = 0;
  return result;
}

namespace {

// Runs `action` on the SurfaceData handle of every 2D surface; shared records are visited once
// per surface, which every action here allows.
template <typename Action>
int ForEachSurface2DData(Action action) {
  int result = 0;
  ForEachHandle(&g_surface2D, [&](int handle) {
    // Results are joined with |, so one -1 makes the whole -1 while the remaining surfaces are
    // still visited.
    result |= action(static_cast<int>(GetSurface2D(handle)->surfaceData));
  });
  return result;
}

}  // namespace

int ReleaseAllSurface2DMemory() {
  ForEachSurface2DData([](int data) { return ReleaseSurfaceDataSurface(data); });
  return 0;
}

int RecreateAllSurface2DMemory() {
  ForEachSurface2DData([](int data) {
    // The colour key belongs to the DirectDraw surface, so a newly made one needs it set again; a
    // failed creation leaves nothing to set it on, and the walk goes on.
    if (CreateSurfaceDataSurface(data) == 0) SetSurfaceDataColorKey(data);
    return 0;
  });
  return 0;
}

int RestoreGraphSurfaces2D(const GraphData* graph) {
  int result = 0;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const Surface2D* piece = GetSurface2D(static_cast<int>(graph->surfaceHandles[i]));
    // The loop does not stop at a lost surface: each must be restored before its pixels can be
    // written again.
    if (piece && RestoreSurfaceData(static_cast<int>(piece->surfaceData)) == -1) result = -1;
  }
  return result;
}

int RestoreAllSurfaces2D() {
  RestoreScreenSurfaces();
  // Only the 2D surfaces decide the result; any nonzero sum becomes -1.
  return ForEachSurface2DData([](int data) { return RestoreSurfaceData(data); }) ? -1 : 0;
}

namespace {

// A failed creation leaves the graph untouched. A handle already in slot 0 would be overwritten
// without being deleted, so the graph must hold no surface when this is called.
int KeepGraphSurface(GraphData* graph, int handle) {
  if (handle == -1) return -1;
  graph->surfaceHandles[0] = static_cast<std::uint32_t>(handle);
  graph->surfaceCount = 1;
  return 0;
}

}  // namespace

int MakeGraphSurface2D(GraphData* graph) {
  const SurfaceFormatRequest request = GraphFormatRequest(graph);
  return KeepGraphSurface(
      graph, AddSurface2D(graph->width, graph->height, 0, 0, static_cast<int>(graph->handle),
                          nullptr, 0, 0, &request));
}

int MakeDerivedSurface2D(GraphData* graph, int x, int y, int width, int height,
                         const GraphData* source) {
  if (source->surfaceCount == 0) return -1;
  const Surface2D* piece = GetSurface2D(static_cast<int>(source->surfaceHandles[0]));
  if (!piece) return -1;
  // Positions are in the shared surface, so a graph derived from a derived graph adds both.
  const SurfaceFormatRequest request = GraphFormatRequest(graph);
  // With a source piece at sourceX 100 and x = 20, the new surface begins at column 120 of the
  // shared pixels. The rectangle is not compared with the source's size here; that is up to the
  // caller.
  return KeepGraphSurface(graph,
                          AddSurface2D(width, height, 0, 0, static_cast<int>(graph->handle), piece,
                                       piece->sourceX + x, piece->sourceY + y, &request));
}

namespace {

// In a window (window mode and full screen of the desktop kind), and while a menu is attached,
// presents are copies that the clipper keeps inside the window.
bool PresentsThroughClipper() { return DisplayInWindow() || MainWindowHasMenu(); }

IDirectDrawSurface7* GraphTargetSurface(int target) {
  const GraphData* graph = GetGraphData(target);
  if (!graph || graph->surfaceCount == 0) return nullptr;
  const SurfaceData* data = graph->storage->surfaceAt(graph, 0, 0);
  return data ? data->surface : nullptr;
}

}  // namespace

int SetTargetSurface2D(int target) {
  IDirectDrawSurface7* surface = nullptr;
  if (target == SCREEN_FRONT) {
    surface = g_display.primary;
    // BltFast refuses a destination that has a clipper attached, so the clipper comes off while
    // the primary is drawn to directly. Choosing another target puts it back for the presents.
    if (PresentsThroughClipper() && g_display.primary) g_display.primary->SetClipper(nullptr);
  } else {
    surface = target == SCREEN_BACK ? g_display.back : GraphTargetSurface(target);
    if (PresentsThroughClipper() && g_display.primary && g_display.clipper)
      g_display.primary->SetClipper(g_display.clipper);
  }
  // Stored even when null, so a failed change does not leave drawing on the previous surface. The
  // video memory flag likewise stays 0 unless GetCaps succeeds and says otherwise.
  g_drawState.targetSurface = surface;
  g_drawState.targetInVideoMemory = 0;
  if (!surface) return -1;
  DDSCAPS2 caps{};
  if (SUCCEEDED(surface->GetCaps(&caps)))
    g_drawState.targetInVideoMemory = (caps.dwCaps & DDSCAPS_VIDEOMEMORY) != 0;
  return 0;
}
