// Graphs and boxes drawn through the Direct3D device: each graph piece becomes a quad of
// pre-transformed vertices in the device's batch, clipped to the draw area by moving its corners
// and texture coordinates; free four-cornered graphs become parallelograms or bilinear grids;
// boxes are untextured quads and line lists. Also the device's render target for SetDrawTarget
// and the clear of a texture target.
#include <algorithm>
#include <cstring>

#include "draw2d/display.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/graph_storage.h"
#include "draw2d/lock_hold.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d_context.h"
#include "draw3d/draw_calls.h"
#include "draw3d/graph_pieces.h"
#include "image/color_format.h"
#include "pelto.h"

namespace {

// Draw positions and the draw area leave the window clip out; these two offsets turn them into
// coordinates of the render target.
float ClipOffsetX() { return static_cast<float>(g_drawState.windowClip.left); }
float ClipOffsetY() { return static_cast<float>(g_drawState.windowClip.top); }

// Where a graph lands against the draw area, from its integer rectangle.
enum class Placement { Inside, Outside, Clipped };

// Right and bottom are excluded, so a graph that only touches the area is outside: with an area of
// 0 to 640, a graph starting at 640 is Outside and one ending at 640 can still be Inside. The
// window clip is left out of both sides of the comparison.
Placement Classify(int left, int top, int right, int bottom) {
  const RECT& a = g_drawState.drawArea;
  if (right <= a.left || bottom <= a.top || left >= a.right || top >= a.bottom)
    return Placement::Outside;
  if (left >= a.left && top >= a.top && right <= a.right && bottom <= a.bottom)
    return Placement::Inside;
  return Placement::Clipped;
}

// Screen position of a graph-local point: origin + point x scale.
struct PieceMap {
  // The origin already holds the window clip. A negative scale mirrors the graph about the origin.
  float originX, originY;
  float scaleX, scaleY;
};

struct ClipRect {
  float left, top, right, bottom;
};

// The shift lets the clip edges follow vertices that were moved by half a pixel. Pixel centres lie
// on whole coordinates, so edges at 0 and 640 and edges at -0.5 and 639.5 both cover columns 0 to
// 639.
ClipRect DrawAreaClip(float shift) {
  const float* f = g_drawState.drawAreaF;
  return ClipRect{f[0] + ClipOffsetX() + shift, f[1] + ClipOffsetY() + shift,
                  f[2] + ClipOffsetX() + shift, f[3] + ClipOffsetY() + shift};
}

// A vertex being written, whatever the device's vertex type.
struct QuadCorner {
  float x, y;
  float u, v;
  float bu, bv;
};

// Moves a corner inside the clip rectangle; the texture and blend-graph coordinates follow so
// the picture point under the edge stays where it was.
void ClampCorner(QuadCorner* c, const ClipRect& clip, float uPerPixel, float vPerPixel,
                 float buPerPixel, float bvPerPixel) {
  // dx and dy are signed moves, not distances: positive from the left or top edge, negative from
  // the right or bottom. With a clip edge at 0, a corner at -10 and 1/64 of u per pixel, x becomes
  // 0 and u grows by 10/64. A mirrored graph has a negative u per pixel, so u falls instead.
  float dx = 0.0f;
  if (c->x < clip.left) dx = clip.left - c->x;
  if (c->x > clip.right) dx = clip.right - c->x;
  float dy = 0.0f;
  if (c->y < clip.top) dy = clip.top - c->y;
  if (c->y > clip.bottom) dy = clip.bottom - c->y;
  c->x += dx;
  c->u += dx * uPerPixel;
  c->bu += dx * buPerPixel;
  c->y += dy;
  c->v += dy * vPerPixel;
  c->bv += dy * bvPerPixel;
}

// Writes the four corners (top-left, top-right, bottom-left, bottom-right) as one quad of the
// device's vertex type.
void EmitQuad(const QuadCorner corners[4], bool swapMiddle) {
  // Room for six is asked although four are written: CommitQuad copies vertices 1 and 2 behind
  // them to complete the second triangle. The reservation also applies the pending drawing state,
  // so the vertex type is read only after it.
  void* place = ReserveVertices(6);
  Device3D* device = CurrentDevice3D();
  if (!place || !device) return;
  // Swapping the middle corners reverses the winding of both triangles, (0, 1, 2) and (3, 1, 2),
  // while the quad covers the same pixels. Callers ask for it when mirroring has already reversed
  // the winding once.
  static const int kOrder[2][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}};
  const int* order = kOrder[swapMiddle ? 1 : 0];
  const std::uint32_t diffuse = g_draw3D.drawColor;
  if (device->vertexType == 1) {
    auto* v = static_cast<GraphVertex*>(place);
    for (int i = 0; i < 4; ++i) {
      const QuadCorner& c = corners[order[i]];
      // The vertices are already in target coordinates; an rhw of 1 at all four corners keeps the
      // texture mapping affine.
      v[i] = GraphVertex{c.x, c.y, 0.0f, 1.0f, diffuse, c.u, c.v};
    }
  } else if (device->vertexType == 2) {
    auto* v = static_cast<BlendedVertex*>(place);
    for (int i = 0; i < 4; ++i) {
      const QuadCorner& c = corners[order[i]];
      // The specular colour is white because the blend-graph set-ups with an alpha channel
      // multiply the edge alpha by it in stage 1; white brings in no factor of its own.
      v[i] = BlendedVertex{c.x, c.y, 0.0f, 1.0f, diffuse, 0xFFFFFFFFu, c.bu, c.bv, c.u, c.v};
    }
  } else {
    return;  // a textured piece never draws with shape vertices
  }
  CommitQuad(device);
}

// One piece through an axis-aligned map, clipped when asked.
void EmitMappedPiece(const Surface3DData* piece, const PieceMap& map, const ClipRect* clip,
                     bool swapMiddle) {
  const SurfaceData* texture = PieceTexture(piece);
  QuadCorner corners[4];
  for (int i = 0; i < 4; ++i) {
    // The piece's vertices are in graph pixels, so the blend graph is laid over the graph pixel
    // for pixel, whatever the scale on screen: x 64 with a blend texture 256 wide gives a bu of
    // 0.25.
    const GraphVertex& t = piece->vertices[i];
    corners[i] = QuadCorner{map.originX + t.x * map.scaleX, map.originY + t.y * map.scaleY,
                            t.u, t.v, t.x * g_draw3D.blendScaleX, t.y * g_draw3D.blendScaleY};
  }
  // The steps are per target pixel, so the scale is in the divisor: a texture 256 wide drawn at
  // scale 2 moves u by 1/512 a pixel. The scale must not be 0; PutGraph3D passes 1 and
  // PutExtendGraph3D turns away equal coordinates.
  if (clip && texture) {
    const float uPerPixel = 1.0f / (static_cast<float>(texture->width) * map.scaleX);
    const float vPerPixel = 1.0f / (static_cast<float>(texture->height) * map.scaleY);
    for (QuadCorner& c : corners)
      ClampCorner(&c, *clip, uPerPixel, vPerPixel, g_draw3D.blendScaleX / map.scaleX,
                  g_draw3D.blendScaleY / map.scaleY);
  }
  EmitQuad(corners, swapMiddle);
}

// SetDrawTarget3D sets the flag while the front screen is the target. For other targets the scene
// is left open here, so that later draws can join it.
void EndSceneIfFront() {
  if (g_draw3D.endSceneAfterDraw) EndScene3D(CurrentDevice3D());
}

// Begins the scene and takes the graph's state from its first piece; null when the graph
// cannot be drawn.
const Surface3DData* BeginGraph(const GraphData* graph, int transparent, int integer) {
  // The state comes from the first piece and serves the whole graph: ForEachPiece changes only the
  // texture afterwards. On null the scene has been dealt with already, so the caller just returns.
  BeginScene3D(CurrentDevice3D());
  const Surface3DData* first = FirstPiece(graph);
  if (!first) {
    EndSceneIfFront();
    return nullptr;
  }
  ApplyGraphDrawState(first, transparent, integer);
  return first;
}

// Runs draw(piece) for every piece of the graph with the piece's texture set on the device.
// -1 at a piece that no longer validates.
template <typename Draw>
int ForEachPiece(const GraphData* graph, Draw draw) {
  // Handles are looked up one at a time as the loop reaches them. When one fails, the pieces
  // before it have already been handed to draw and are not taken back.
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const Surface3DData* piece = GetSurface3DData(static_cast<int>(graph->surfaceHandles[i]));
    if (!piece) return -1;
    const SurfaceData* texture = PieceTexture(piece);
    SetTexture3D(texture ? texture->surface : nullptr);
    draw(piece);
  }
  return 0;
}

// Every piece of the graph through the map.
int DrawPieces(const GraphData* graph, const PieceMap& map, const ClipRect* clip,
               bool swapMiddle) {
  return ForEachPiece(graph, [&](const Surface3DData* piece) {
    EmitMappedPiece(piece, map, clip, swapMiddle);
  });
}

// Shapes have no texture to be multiplied by the draw colour, so the product is worked out here
// for each channel: red 200 under a draw red of 128 gives 200 * 128 / 255 = 100. The alpha is
// taken from the draw colour alone.
std::uint32_t ShapeDiffuse(unsigned int color) {
  int red = 0;
  int green = 0;
  int blue = 0;
  SplitColor(color, &red, &green, &blue);
  const std::uint32_t draw = g_draw3D.drawColor;
  const std::uint32_t r = static_cast<std::uint32_t>(red) * ((draw >> 16) & 0xFF) / 255;
  const std::uint32_t g = static_cast<std::uint32_t>(green) * ((draw >> 8) & 0xFF) / 255;
  const std::uint32_t b = static_cast<std::uint32_t>(blue) * (draw & 0xFF) / 255;
  return (draw & 0xFF000000u) | r << 16 | g << 8 | b;
}

struct Point2 {
  float x, y;
};

// Corners come as top-left, top-right, bottom-left, bottom-right; s runs across and t down. s = 0,
// t = 0 gives c[0], s = 1, t = 1 gives c[3], and one half for both gives the mean of the four.
Point2 Bilinear(const Point2 c[4], float s, float t) {
  const float topX = c[0].x + (c[1].x - c[0].x) * s;
  const float topY = c[0].y + (c[1].y - c[0].y) * s;
  const float bottomX = c[2].x + (c[3].x - c[2].x) * s;
  const float bottomY = c[2].y + (c[3].y - c[2].y) * s;
  return Point2{topX + (bottomX - topX) * t, topY + (bottomY - topY) * t};
}

// A difference of exactly one pixel still counts as near.
bool Near(float a, float b) { return a - b <= 1.0f && b - a <= 1.0f; }

// Twice the signed area of the triangle. With y growing downwards it is positive for a clockwise
// turn: (0, 0), (1, 0), (0, 1) gives 1.
float Cross(Point2 origin, Point2 a, Point2 b) {
  return (a.x - origin.x) * (b.y - origin.y) - (a.y - origin.y) * (b.x - origin.x);
}

// Draws an 8 x 8 grid of graph vertices as joined triangle strips, one per pair of rows.
void PutIndexedGrid3D(int columns, int rows, GraphVertex* vertices) {
  Device3D* device = CurrentDevice3D();
  if (!device) return;
  // The grid goes straight to the device, past the batch, so quads already waiting must be drawn
  // first or they would end up on top of it.
  FlushVertices(device);
  auto* platform = static_cast<IDirect3DDevice7*>(device->device);
  constexpr int kIndexLimit = 1000;
  WORD indices[kIndexLimit + 2];
  int count = 0;
  // Sends what has been gathered and starts a new strip; with the count back at 0 the next row
  // needs no join.
  const auto draw = [&] {
    if (count > 0)
      platform->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, d3d::FVF_GRAPH, vertices,
                                     static_cast<DWORD>(columns * rows), indices,
                                     static_cast<DWORD>(count), 0);
    count = 0;
  };
  for (int row = 0; row + 1 < rows; ++row) {
    // For 8 columns the first row takes 16 indices and each later one 18 with its join, 124 for
    // the whole 8 x 8 grid, so it goes out in one call. The number added is even, which keeps the
    // winding the same from row to row.
    const int needed = 2 * columns + (count > 0 ? 2 : 0);
    if (count + needed > kIndexLimit) draw();
    if (count > 0) {
      // A degenerate join: the last index of the strip so far and the first of the next.
      indices[count] = indices[count - 1];
      // This must be the index the loop below writes first for the row; the repeated indices then
      // make only triangles without area.
      indices[count + 1] = static_cast<WORD>((row + 1) * columns);
      count += 2;
    }
    for (int column = 0; column < columns; ++column) {
      // The lower vertex comes before the upper one, which makes the first triangle of an
      // unmirrored grid clockwise, as the quads are.
      indices[count++] = static_cast<WORD>((row + 1) * columns + column);
      indices[count++] = static_cast<WORD>(row * columns + column);
    }
  }
  draw();
}

// One piece of a free four-cornered graph: a single quad when its corners form a
// parallelogram, else a bilinear grid.
void PutQuadPiece3D(const Surface3DData* piece, const Point2 c[4]) {
  const float topX = c[1].x - c[0].x;
  const float topY = c[1].y - c[0].y;
  const float bottomX = c[3].x - c[2].x;
  const float bottomY = c[3].y - c[2].y;
  const float leftX = c[2].x - c[0].x;
  const float leftY = c[2].y - c[0].y;
  const float rightX = c[3].x - c[1].x;
  const float rightY = c[3].y - c[1].y;
  const GraphVertex* t = piece->vertices;
  // Opposite edges may differ by up to a pixel in x and in y. On a parallelogram the two triangles
  // of a quad map the texture alike; on other shapes the picture would bend at the diagonal, which
  // the grid spreads over small cells.
  if (Near(topX, bottomX) && Near(topY, bottomY) && Near(leftX, rightX) && Near(leftY, rightY)) {
    QuadCorner corners[4];
    // The blend-graph coordinates can stay 0: PutModiGraph3D hands the drawing to
    // PutModiGraphInt3D when a blend graph is set.
    for (int i = 0; i < 4; ++i) corners[i] = QuadCorner{c[i].x, c[i].y, t[i].u, t[i].v, 0, 0};
    // True when both halves run anticlockwise or are flat; the swap in EmitQuad then makes them
    // clockwise.
    const bool turned = Cross(c[0], c[1], c[2]) <= 0.0f && Cross(c[3], c[2], c[1]) <= 0.0f;
    EmitQuad(corners, turned);
    return;
  }
  constexpr int kSide = 8;
  GraphVertex grid[kSide * kSide];
  for (int j = 0; j < kSide; ++j) {
    for (int i = 0; i < kSide; ++i) {
      // Dividing by 7, not 8, puts the first and last vertices exactly on the corners, so
      // neighbouring pieces meet without a gap.
      const float s = static_cast<float>(i) / (kSide - 1);
      const float r = static_cast<float>(j) / (kSide - 1);
      const Point2 p = Bilinear(c, s, r);
      // u is taken along the top edge and v along the left one, so the piece's part of the texture
      // must be an upright rectangle.
      grid[j * kSide + i] =
          GraphVertex{p.x - 0.5f,          p.y - 0.5f, 0.0f, 1.0f, g_draw3D.drawColor,
                      t[0].u + (t[1].u - t[0].u) * s, t[0].v + (t[2].v - t[0].v) * r};
    }
  }
  // Quads get this through ReserveVertices; the grid does not pass there, so the state is applied
  // here.
  ApplyDrawState3D(CurrentDevice3D());
  PutIndexedGrid3D(kSide, kSide, grid);
}

}  // namespace

// Chooses how transparent pixels are left out. A texture without alpha uses the colour key; one
// with alpha uses the alpha channel alone when a blend mode is set or a non-integer draw is
// bilinear, and otherwise the alpha flags it was made with. With a null piece or transparent other
// than 1, all three stay off.
int ApplyGraphDrawState(const Surface3DData* piece, int transparent, int integer) {
  const SurfaceData* texture = PieceTexture(piece);
  int colorKey = 0;
  int alphaTest = 0;
  int alphaChannel = 0;
  if (texture && transparent == 1) {
    if (!texture->alphaTest && !texture->alphaChannel) {
      colorKey = 1;
    } else if (g_drawState.blendMode != BlendNone ||
               (!integer && g_drawState.drawMode == kSampleBilinear)) {
      alphaChannel = 1;
    } else {
      alphaTest = texture->alphaTest;
      alphaChannel = texture->alphaChannel;
    }
  }
  // These calls set up the state; ApplyDrawState3D comes last so that it sees all of them. A null
  // texture here is what marks the drawing as a shape.
  SetTexture3D(texture ? texture->surface : nullptr);
  SetColorKey3D(colorKey);
  SetBlendState3D(alphaTest, alphaChannel, g_drawState.blendMode);
  return ApplyDrawState3D(CurrentDevice3D());
}

int PutGraph3D(float x, float y, int graph, int transparent, int integer) {
  if (!Direct3DPathOn()) return -1;
  if (g_draw3D.targetUnusable) return 0;
  const GraphData* record = GetGraphData(graph);
  if (!record) return -1;
  const int ix = static_cast<int>(x);
  const int iy = static_cast<int>(y);
  // Direct3D 7 has pixel centres on whole coordinates and texel centres half a texel in. Half a
  // pixel less brings them together: a graph at x 10 starts at 9.5, so the centre of pixel 10
  // falls in the middle of its first texel.
  const PieceMap map{x - 0.5f + ClipOffsetX(), y - 0.5f + ClipOffsetY(), 1.0f, 1.0f};
  if (!BeginGraph(record, transparent, integer)) return -1;
  const Placement placement = Classify(ix, iy, ix + record->width, iy + record->height);
  // The scene was begun by BeginGraph, so it is closed for the front screen even though nothing is
  // drawn.
  if (placement == Placement::Outside) {
    EndSceneIfFront();
    return 0;
  }
  const ClipRect clip = DrawAreaClip(0.0f);
  const int result =
      DrawPieces(record, map, placement == Placement::Clipped ? &clip : nullptr, false);
  EndSceneIfFront();
  return result;
}

int PutExtendGraph3D(float x1, float y1, float x2, float y2, int graph, int transparent,
                     int integer) {
  if (!Direct3DPathOn()) return -1;
  if (g_draw3D.targetUnusable) return 0;
  const GraphData* record = GetGraphData(graph);
  if (!record || record->width == 0 || record->height == 0) return -1;
  // Equal coordinates would give a scale of 0, by which the clipping steps divide.
  if (x1 == x2 || y1 == y2) return -1;
  // The end coordinate is excluded and the sign is kept: a graph 100 wide drawn from 50 to 250 has
  // scale 2, from 250 to 50 scale -2 with its origin at 250.
  const float scaleX = (x2 - x1) / static_cast<float>(record->width);
  const float scaleY = (y2 - y1) / static_cast<float>(record->height);
  const PieceMap map{x1 - 0.5f + ClipOffsetX(), y1 - 0.5f + ClipOffsetY(), scaleX, scaleY};
  // In bilinear mode a stretched graph is filtered even at whole positions, so it must not count
  // as an integer draw: ApplyGraphDrawState then chooses the alpha channel over the alpha test.
  const int flag = g_drawState.drawMode == kSampleBilinear ? 0 : integer;
  if (!BeginGraph(record, transparent, flag)) return -1;
  // Classify needs its edges in ascending order, unlike the map, where the order carries the
  // mirroring.
  const int left = static_cast<int>(std::min(x1, x2));
  const int right = static_cast<int>(std::max(x1, x2));
  const int top = static_cast<int>(std::min(y1, y2));
  const int bottom = static_cast<int>(std::max(y1, y2));
  const Placement placement = Classify(left, top, right, bottom);
  if (placement == Placement::Outside) {
    EndSceneIfFront();
    return 0;
  }
  const ClipRect clip = DrawAreaClip(-0.5f);
  // Mirroring on one axis reverses the winding; on both it is a half turn, which leaves the
  // winding as it was.
  const bool oneNegative = (scaleX < 0.0f) != (scaleY < 0.0f);
  const int result =
      DrawPieces(record, map, placement == Placement::Clipped ? &clip : nullptr, oneNegative);
  EndSceneIfFront();
  return result;
}

int PutModiGraph3D(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                   float y4, int graph, int transparent) {
  if (!Direct3DPathOn()) return -1;
  if (g_draw3D.targetUnusable) return 0;
  // PutModiGraphInt3D sends a graph back here only when no blend graph is set, so the two cannot
  // call each other endlessly.
  if (g_draw3D.devices[g_draw3D.current].blendGraphTexture)
    return PutModiGraphInt3D(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                             static_cast<int>(y2), static_cast<int>(x3), static_cast<int>(y3),
                             static_cast<int>(x4), static_cast<int>(y4), graph, transparent);
  const GraphData* record = GetGraphData(graph);
  if (!record || record->width == 0 || record->height == 0) return -1;
  if (!BeginGraph(record, transparent, 0)) return -1;
  const float ox = ClipOffsetX();
  const float oy = ClipOffsetY();
  const Point2 corners[4] = {{x1 + ox, y1 + oy}, {x2 + ox, y2 + oy}, {x3 + ox, y3 + oy},
                             {x4 + ox, y4 + oy}};
  const float w = static_cast<float>(record->width);
  const float h = static_cast<float>(record->height);
  const int result = ForEachPiece(record, [&](const Surface3DData* piece) {
    Point2 pieceCorners[4];
    // A piece's vertex becomes a fraction of the whole graph before it is placed: x 256 in a graph
    // 320 wide lies at 0.8 across. Pieces that share an edge thus get the same points along it.
    for (int k = 0; k < 4; ++k)
      pieceCorners[k] = Bilinear(corners, piece->vertices[k].x / w, piece->vertices[k].y / h);
    PutQuadPiece3D(piece, pieceCorners);
  });
  EndSceneIfFront();
  return result == -1 ? -1 : 0;
}

int PutModiGraphInt3D(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int graph,
                      int transparent) {
  if (!Direct3DPathOn()) return -1;
  if (g_draw3D.targetUnusable) return 0;
  // An upright rectangle needs no free corners: corners 1 and 4 describe it and PutExtendGraph3D
  // can clip it to the draw area.
  if (x1 == x3 && x2 == x4 && y1 == y2 && y3 == y4)
    return PutExtendGraph3D(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x4),
                            static_cast<float>(y4), graph, transparent, 1);
  if (!g_draw3D.devices[g_draw3D.current].blendGraphTexture)
    return PutModiGraph3D(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                          static_cast<float>(y2), static_cast<float>(x3), static_cast<float>(y3),
                          static_cast<float>(x4), static_cast<float>(y4), graph, transparent);
  const GraphData* record = GetGraphData(graph);
  if (!record || record->width == 0 || record->height == 0) return -1;
  if (!BeginGraph(record, transparent, 1)) return -1;
  const float ox = ClipOffsetX() - 0.5f;
  const float oy = ClipOffsetY() - 0.5f;
  const float w = static_cast<float>(record->width);
  const float h = static_cast<float>(record->height);
  const int result = ForEachPiece(record, [&](const Surface3DData* piece) {
    QuadCorner corners[4];
    for (int k = 0; k < 4; ++k) {
      const GraphVertex& t = piece->vertices[k];
      float x = 0.0f;
      float y = 0.0f;
      // The flag chooses the corner a vertex is measured from: corner 1 with the edges to 2 and 3,
      // or corner 4 with the edges from 3 and 2. Both maps agree along the diagonal from 2 to 3,
      // for example at the graph's top-right (w, 0), where both give corner 2, so the halves join
      // there.
      if (piece->sideFlags[k]) {
        x = x1 + ox + t.x * (x2 - x1) / w + t.y * (x3 - x1) / h;
        y = y1 + oy + t.x * (y2 - y1) / w + t.y * (y3 - y1) / h;
      } else {
        x = x4 + ox + (t.x - w) * (x4 - x3) / w + (t.y - h) * (x4 - x2) / h;
        y = y4 + oy + (t.x - w) * (y4 - y3) / w + (t.y - h) * (y4 - y2) / h;
      }
      corners[k] = QuadCorner{x, y, t.u, t.v, t.x * g_draw3D.blendScaleX,
                              t.y * g_draw3D.blendScaleY};
    }
    EmitQuad(corners, false);
  });
  EndSceneIfFront();
  return result == -1 ? -1 : 0;
}

int PutFillBox3D(int x1, int y1, int x2, int y2, unsigned int color) {
  if (!Direct3DPathOn()) return -1;
  if (g_draw3D.targetUnusable) return G_DDraw_DrawFillBox(x1, y1, x2, y2, color);
  const RECT& a = g_drawState.drawArea;
  // Corners may come in any order and are cut to the draw area as whole pixels, so no clipping of
  // vertices is needed later. Right and bottom are excluded: 10 to 20 fills ten columns.
  const int left = std::max<int>(std::min(x1, x2), a.left);
  const int right = std::min<int>(std::max(x1, x2), a.right);
  const int top = std::max<int>(std::min(y1, y2), a.top);
  const int bottom = std::min<int>(std::max(y1, y2), a.bottom);
  if (left >= right || top >= bottom) return 0;
  BeginScene3D(CurrentDevice3D());
  // No texture means a shape; the cast of the reserved memory to ShapeVertex below relies on the
  // device having taken that vertex type.
  ApplyGraphDrawState(nullptr, 0, 0);
  const std::uint32_t diffuse = ShapeDiffuse(color);
  const float l = static_cast<float>(left) + ClipOffsetX();
  const float r = static_cast<float>(right) + ClipOffsetX();
  const float t = static_cast<float>(top) + ClipOffsetY();
  const float b = static_cast<float>(bottom) + ClipOffsetY();
  auto* v = static_cast<ShapeVertex*>(ReserveVertices(6));
  Device3D* device = CurrentDevice3D();
  if (!v || !device) return -1;
  v[0] = ShapeVertex{l, t, 0.0f, 1.0f, diffuse};
  v[1] = ShapeVertex{r, t, 0.0f, 1.0f, diffuse};
  v[2] = ShapeVertex{l, b, 0.0f, 1.0f, diffuse};
  v[3] = ShapeVertex{r, b, 0.0f, 1.0f, diffuse};
  CommitQuad(device);
  EndSceneIfFront();
  return 0;
}

namespace {

// Each span of the shape a quad one pixel high in the batch: the device covers exactly the pixels
// the software path fills.
int EmitShape(const Shape& shape, const PixelRect& area, const PixelRect& bounds,
              unsigned int color) {
  BeginScene3D(CurrentDevice3D());
  ApplyGraphDrawState(nullptr, 0, 0);
  const std::uint32_t diffuse = ShapeDiffuse(color);
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    ShapeSpan spans[kShapeRowSpans];
    const int count = ShapeRowSpans(shape, y, area, spans);
    const float t = static_cast<float>(y) + ClipOffsetY();
    for (int i = 0; i < count; ++i) {
      // No half pixel is taken off, as no texture has to line up: a span from 3 to 7 covers the
      // centres of pixels 3 to 6.
      const float l = static_cast<float>(spans[i].left) + ClipOffsetX();
      const float r = static_cast<float>(spans[i].right) + ClipOffsetX();
      auto* v = static_cast<ShapeVertex*>(ReserveVertices(6));
      Device3D* device = CurrentDevice3D();
      if (!v || !device) return -1;
      v[0] = ShapeVertex{l, t, 0.0f, 1.0f, diffuse};
      v[1] = ShapeVertex{r, t, 0.0f, 1.0f, diffuse};
      v[2] = ShapeVertex{l, t + 1.0f, 0.0f, 1.0f, diffuse};
      v[3] = ShapeVertex{r, t + 1.0f, 0.0f, 1.0f, diffuse};
      CommitQuad(device);
    }
  }
  EndSceneIfFront();
  return 0;
}

// BlendSub through the device, which cannot subtract: the pixels are turned round by white drawn
// in BlendSub, the colour added to them with BlendSubHelper, and turned back.
template <typename Draw>
int DrawSubtracting3D(unsigned int color, Draw draw) {
  // Kept because SetDrawPass3D overwrites them; the last call below puts them back. The mode is
  // restored as BlendSub without being saved, so callers must come here only in that mode.
  const int parameter = g_drawState.blendParam;
  const std::uint32_t brightness = g_drawState.brightness;
  const unsigned int white = MakeColorInFormat(&g_screenColorFormat, 255, 255, 255);
  // The white pass uses the full parameter and brightness so that it inverts completely. At full
  // strength, 200 becomes 55, adding 40 makes 95, and the second inversion gives 160, which is 200
  // - 40. A sum cut off at 255 turns back into 0.
  SetDrawPass3D(BlendSub, 255, 0xFFFFFF);
  draw(white);
  SetDrawPass3D(BlendSubHelper, parameter, brightness);
  const int result = draw(color);
  SetDrawPass3D(BlendSub, 255, 0xFFFFFF);
  draw(white);
  SetDrawPass3D(BlendSub, parameter, brightness);
  return result;
}

}  // namespace

void SetDrawPass3D(int mode, int parameter, std::uint32_t brightness) {
  DrawingState& state = g_drawState;
  if (mode == state.blendMode && parameter == state.blendParam && brightness == state.brightness)
    return;
  // Only the draw colour is worked out at once; the blend mode reaches the device with the next
  // ApplyGraphDrawState, which reads it from here.
  state.blendMode = mode;
  state.blendParam = parameter;
  state.brightness = brightness;
  SetDrawColor3D(mode, parameter, brightness);
}

int PutShape3D(const Shape& shape, unsigned int color) {
  if (!Direct3DPathOn()) return -1;
  if (g_draw3D.targetUnusable) return G_DDraw_DrawShape(shape, color);
  const RECT& a = g_drawState.drawArea;
  const PixelRect area{a.left, a.top, a.right, a.bottom};
  const PixelRect bounds = ShapeBounds(shape, area);
  // Returning before any pass is drawn also spares an invisible shape the three passes of a
  // subtraction.
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return 0;
  const auto draw = [&](unsigned int c) { return EmitShape(shape, area, bounds, c); };
  return g_drawState.blendMode == BlendSub ? DrawSubtracting3D(color, draw) : draw(color);
}

int PutBox3D(int x1, int y1, int x2, int y2, unsigned int color, int fill) {
  if (!Direct3DPathOn()) return -1;
  const auto draw = [&](unsigned int c) {
    return fill ? PutFillBox3D(x1, y1, x2, y2, c) : PutLineBox3D(x1, y1, x2, y2, c);
  };
  // The three passes are for the device alone. With an unusable target the box functions draw
  // through the 2D side, which is given the colour once.
  if (g_drawState.blendMode != BlendSub || g_draw3D.targetUnusable) return draw(color);
  return DrawSubtracting3D(color, draw);
}

int PutLineBox3D(int x1, int y1, int x2, int y2, unsigned int color) {
  if (!Direct3DPathOn()) return -1;
  Device3D* device = CurrentDevice3D();
  if (!device) return -1;
  // The lines bypass the batch and the software path writes to the surface itself, so waiting
  // quads are drawn before either.
  FlushVertices(device);
  if (g_draw3D.targetUnusable) return PutLineBoxSoftware(x1, y1, x2, y2, color);
  if (x1 > x2 || y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  BeginScene3D(device);
  ApplyGraphDrawState(nullptr, 0, 0);
  const std::uint32_t diffuse = ShapeDiffuse(color);
  const float X1 = static_cast<float>(x1) + ClipOffsetX();
  const float Y1 = static_cast<float>(y1) + ClipOffsetY();
  const float X2 = static_cast<float>(x2) + ClipOffsetX();
  const float Y2 = static_cast<float>(y2) + ClipOffsetY();
  // The four lines share no pixel, so a corner is not blended twice. For a box from 0 to 10, both
  // ends counted, the top has 10 pixels, the right 8, the bottom 9 and the left 9: the 36 of the
  // outline.
  const float points[8][2] = {{X1, Y1},         {X2 - 1, Y1},     {X2 - 1, Y1 + 1},
                              {X2 - 1, Y2 - 2}, {X1 + 1, Y2 - 1}, {X2 - 1, Y2 - 1},
                              {X1, Y1 + 1},     {X1, Y2 - 1}};
  ShapeVertex lines[8];
  for (int i = 0; i < 8; ++i)
    lines[i] = ShapeVertex{points[i][0], points[i][1], 0.0f, 1.0f, diffuse};
  g_draw3D.ops->drawPrimitive(device->device, d3d::PT_LINELIST, d3d::FVF_SHAPE, lines, 8);
  EndSceneIfFront();
  return 0;
}

namespace {

// A surface the device refuses as its target leaves the target unusable for the device: drawing
// calls then leave it alone or draw through the 2D side.
int UseRenderTarget(IDirectDrawSurface7* surface) {
  const int refused = SetRenderTarget3D(surface) == -1;
  // Written on success as well, so a target the device accepts clears the mark left by an earlier
  // one.
  g_draw3D.targetUnusable = refused;
  return refused ? -1 : 0;
}

}  // namespace

int SetDrawTarget3D(int target) {
  Device3D* device = CurrentDevice3D();
  if (!device) return -1;
  EndScene3D(device);
  // Waiting quads belong to the old target and must be drawn before it changes.
  FlushVertices(device);
  if (device->currentTarget) SetRenderTarget3D(nullptr);
  // A surface cannot be texture and render target at once, and the new target may be the graph
  // that was drawn last.
  SetTexture3D(nullptr);
  if (target == SCREEN_FRONT || target == SCREEN_BACK) {
    g_draw3D.endSceneAfterDraw = target == SCREEN_FRONT;
    return UseRenderTarget(target == SCREEN_FRONT ? g_display.primary : g_display.back);
  }
  const GraphData* graph = GetGraphData(target);
  if (!graph) return -1;
  if (graph->surfaceCount != 1) return 0;
  IDirectDrawSurface7* surface = nullptr;
  const int found = graph->storage->deviceTarget(graph, &surface);
  // Of the failures only -2 marks the target as unusable for the device, which turns later drawing
  // calls to their other path.
  if (found == -2) g_draw3D.targetUnusable = 1;
  if (found != 0) return -1;
  g_draw3D.endSceneAfterDraw = 0;
  return UseRenderTarget(surface);
}

namespace {

// The device's batch is drawn and its scene ended before a surface of it is cleared.
Device3D* SettleDeviceForClear() {
  Device3D* device = CurrentDevice3D();
  if (!device) return nullptr;
  // Quads still waiting would otherwise be drawn over the cleared surface.
  FlushVertices(device);
  EndScene3D(device);
  return device;
}

DDBLTFX DepthFill() {
  DDBLTFX depth{};
  // DirectDraw checks the size field, so it must be set before the structure is used.
  depth.dwSize = sizeof depth;
  depth.dwFillDepth = 0xFFFF;
  return depth;
}

}  // namespace

int ClearTarget3D() {
  // A blit to a surface that is still locked fails, so held locks are let go first.
  ReleaseHeldLocks();
  if (!g_graphSystem.initialised) return 0;
  if (!SettleDeviceForClear()) return -1;
  const int target = g_drawState.drawTarget;
  // Only the screen's depth is filled here; the colours are not touched, and for a graph target
  // nothing is filled.
  if ((target == SCREEN_FRONT || target == SCREEN_BACK) && g_d3d.zBuffer) {
    DDBLTFX depth = DepthFill();
    g_d3d.zBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_DEPTHFILL | DDBLT_WAIT, &depth);
  }
  return 0;
}

int ClearPiecesTarget3D(const GraphData* graph) {
  ReleaseHeldLocks();
  if (!g_graphSystem.initialised) return 0;
  if (!SettleDeviceForClear()) return -1;
  SurfaceData* texture = PieceTexture(FirstPiece(graph));
  if (!texture || !texture->surface) return 0;
  DDBLTFX depth = DepthFill();
  if (texture->zBuffer)
    texture->zBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_DEPTHFILL | DDBLT_WAIT, &depth);
  DDBLTFX fill{};
  fill.dwSize = sizeof fill;
  // All bits zero means black, and in a format with alpha also fully transparent.
  fill.dwFillColor = 0;
  texture->surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fill);
  return 0;
}
