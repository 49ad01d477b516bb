// The drawing settings: each one stored in the drawing state and, while the graph system draws
// in 3D, told to the Direct3D device at once.
#include "graphics/draw_settings.h"

#include <algorithm>
#include <utility>

#include "core/log.h"
#include "core/system_hooks.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/graph_storage.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d.h"
#include "pelto.h"

namespace {

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// The size drawing may use on the current target. On the front screen the window's client area
// is cut where it passes the desktop; an area that starts above or left of the desktop moves its
// first edge onto it.
void TargetSize(int* width, int* height, int* x1, int* y1) {
  const int target = g_drawState.drawTarget;
  if (target != SCREEN_BACK && target != SCREEN_FRONT) {
    // An unknown graph handle gives a size of 0 by 0, which the clamps in SetDrawRegionBody turn
    // into an empty draw area.
    const GraphData* graph = GetGraphData(target);
    *width = graph ? graph->width : 0;
    *height = graph ? graph->height : 0;
    return;
  }
  QueryScreenSize(width, height);
  if (target != SCREEN_FRONT) return;
  // windowClip places the client area on the desktop, while the region counts from the client
  // area's own corner, so the desktop's limits are converted by subtracting left or top. With left
  // 1500, a width of 640 and a desktop 1920 wide, the sum 2140 passes 1920 and the width becomes
  // 420.
  const int left = g_drawState.windowClip.left;
  const int top = g_drawState.windowClip.top;
  const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  if (top + *height >= desktopHeight) *height = desktopHeight - top;
  if (left + *width >= desktopWidth) *width = desktopWidth - left;
  // Above or left of the desktop, the region starts no nearer than the desktop's edge.
  if (top < 0) *y1 = std::max(*y1, -top);
  // With left at -100, an x1 of 0 becomes 100, the first column that lies on the desktop.
  if (left < 0) *x1 = std::max(*x1, -left);
}

}  // namespace

int SetDrawRegionBody(int x1, int y1, int x2, int y2) {
  g_systemHooks.waitWhileInactive();
  // Stored before TargetSize and the swaps change the arguments, so it keeps the caller's own
  // numbers; drawArea and its float copy hold the region as cut to the target.
  g_drawState.requestedDrawArea = RECT{x1, y1, x2, y2};
  int width = 0;
  int height = 0;
  TargetSize(&width, &height, &x1, &y1);
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  RECT& area = g_drawState.drawArea;
  // The right and bottom edges are exclusive, so they may equal the target's size. On a target 640
  // wide, 600 to 700 becomes 600 to 640, while 700 to 800 becomes 640 to 640 and so counts as
  // empty.
  area.left = Clamp(x1, 0, width);
  area.right = Clamp(x2, 0, width);
  area.top = Clamp(y1, 0, height);
  area.bottom = Clamp(y2, 0, height);
  g_drawState.drawAreaF[0] = static_cast<float>(area.left);
  g_drawState.drawAreaF[1] = static_cast<float>(area.top);
  g_drawState.drawAreaF[2] = static_cast<float>(area.right);
  g_drawState.drawAreaF[3] = static_cast<float>(area.bottom);
  g_drawState.drawAreaEmpty = area.left == area.right || area.top == area.bottom;
  // An empty area leaves the viewport alone, since the drawing calls return early on
  // drawAreaEmpty. A viewport failure is only logged: the new area stays stored and the call still
  // returns 0.
  if (!g_drawState.drawAreaEmpty && g_graphSystem.drawing3D && SetViewportFromDrawArea() == -1) {
    const int target = g_drawState.drawTarget;
    WriteLogFormat("ビューポートの設定に失敗しました %s", target == SCREEN_FRONT  ? "Front Buffer"
                                                          : target == SCREEN_BACK ? "Back Buffer"
                                                                                  : "Image Buffer");
  }
  return 0;
}

namespace {

// The blend graph as the device reads it: the texture at its top-left corner.
void TellBlendGraph() {
  const GraphData* graph = GetGraphData(g_drawState.blendGraph);
  // Only a graph kept in textures yields a surface here; otherwise the device side is given null
  // and a size of 0 by 0.
  const SurfaceData* texture =
      graph && graph->storage->inTextures ? graph->storage->surfaceAt(graph, 0, 0) : nullptr;
  SetBlendGraphSource3D(texture ? texture->surface : nullptr, texture ? texture->width : 0,
                        texture ? texture->height : 0, g_drawState.blendBorderParam,
                        g_drawState.blendBorderRange);
}

}  // namespace

// Catches the device up on settings stored while 3D drawing was off, when the setters send
// nothing. The viewport is not part of this; SetDrawRegionBody sets it.
void TellDrawState3D() {
  if (!g_graphSystem.drawing3D) return;
  SetDrawColor3D(g_drawState.blendMode, g_drawState.blendParam, g_drawState.brightness);
  TellBlendGraph();
  SetFilter3D(g_drawState.drawMode);
}

int SetBlendModeBody(int mode, int parameter) {
  if (mode < BlendNone || mode > BlendXor) return -1;
  // The stored parameter is already clamped: 300 is kept as 255, so a second call with 300 does
  // not match and sends the same values again.
  if (mode == g_drawState.blendMode && parameter == g_drawState.blendParam) return 0;
  g_drawState.blendMode = mode;
  g_drawState.blendParam = Clamp(parameter, 0, 255);
  if (g_graphSystem.drawing3D)
    SetDrawColor3D(g_drawState.blendMode, g_drawState.blendParam, g_drawState.brightness);
  return 0;
}

int SetBrightnessBody(std::uint32_t color) {
  // The top byte goes before the comparison, so 0xFF808080 counts as the same colour as 0x808080.
  color &= 0xFFFFFF;
  if (color == g_drawState.brightness) return 0;
  g_drawState.brightness = color;
  if (g_graphSystem.drawing3D)
    SetDrawColor3D(g_drawState.blendMode, g_drawState.blendParam, g_drawState.brightness);
  return 0;
}

int SetBlendGraphSourceBody(int graph, int borderParam, int borderRange) {
  // -1 means no blend graph and needs no lookup; an unknown handle fails here with the stored
  // settings unchanged.
  if (graph != -1 && !GetGraphData(graph)) return -1;
  if (graph == g_drawState.blendGraph && borderParam == g_drawState.blendBorderParam &&
      borderRange == g_drawState.blendBorderRange)
    return 0;
  g_drawState.blendGraph = graph;
  g_drawState.blendBorderParam = Clamp(borderParam, 0, 255);
  g_drawState.blendBorderRange = Clamp(borderRange, 0, 255);
  if (g_graphSystem.drawing3D) TellBlendGraph();
  return 0;
}

int SetSampleModeBody(int mode) {
  if (mode != kSampleNearest && mode != kSampleBilinear) return -1;
  // There is no early return for an unchanged mode, so setting it again also reaches the device
  // again.
  g_drawState.drawMode = mode;
  if (g_graphSystem.drawing3D) SetFilter3D(mode);
  return 0;
}

int SetTransparentColorBody(std::uint32_t color) {
  g_drawState.transparentColor = color & 0xFFFFFF;
  return 0;
}

int GetBlendModeBody(int* mode, int* parameter) {
  if (mode) *mode = g_drawState.blendMode;
  if (parameter) *parameter = g_drawState.blendParam;
  return 0;
}

std::uint32_t GetBrightnessBody() { return g_drawState.brightness; }
std::uint32_t GetTransparentColorBody() { return g_drawState.transparentColor; }

int GetDrawRegionBody(int* x1, int* y1, int* x2, int* y2) {
  // This is the swapped and clamped area, not the one asked for: a right edge of 700 on a target
  // 640 wide reads back as 640.
  const RECT& area = g_drawState.drawArea;
  if (x1) *x1 = area.left;
  if (y1) *y1 = area.top;
  if (x2) *x2 = area.right;
  if (y2) *y2 = area.bottom;
  return 0;
}

int GetSampleModeBody() { return g_drawState.drawMode; }

int GetBlendGraphSourceBody(int* graph, int* borderParam, int* borderRange) {
  if (graph) *graph = g_drawState.blendGraph;
  if (borderParam) *borderParam = g_drawState.blendBorderParam;
  if (borderRange) *borderRange = g_drawState.blendBorderRange;
  return 0;
}
