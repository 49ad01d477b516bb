// The texture pieces of graphs: the piece table, making and deleting pieces, cutting a graph
// into pieces within the device's texture limits, and the pieces of derived graphs, which share
// their source's textures.
#include "draw3d/graph_pieces.h"

#include "core/log.h"
#include "core/memory.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw3d/direct3d_context.h"
#include "draw3d/texture_split.h"

// Owns the piece records: AddSurface3DData allocates them and DeleteSurface3DData frees them.
// Graphs keep handles only.
Surface3DTable g_surface3D;

namespace {

// The table is zero from load: it takes its type and size on first use.
void EnsureTable() {
  if (g_surface3D.header.slotCount == 0) ResetHandleTable(&g_surface3D);
}

int RefuseWithoutDevice() { return WriteLog("３Ｄグラフィックエンジンが初期化されていません\n"); }

// The batch may still draw from a texture about to go: it is drawn first and the device lets
// go of the texture.
void LetGoOfTexture(const SurfaceData* texture) {
  Device3D* device = CurrentDevice3D();
  if (!device || !texture || !texture->surface) return;
  // Checked ahead of the current texture, because a texture can be the blend graph without being
  // the one set for drawing.
  if (device->blendGraphTexture == texture->surface) SetBlendGraphSource3D(nullptr, 0, 0, -1, -1);
  if (device->texture != texture->surface) return;
  FlushVertices(device);
  SetTexture3D(nullptr);
}

// Deletes the pieces made so far; -1 for the caller's failure.
int DropGraphPieces(GraphData* graph) {
  ReleaseGraphPieces(graph);
  return -1;
}

int KeepPiece(GraphData* graph, int handle) {
  // A failed handle is never stored, so surfaceCount covers only pieces that were made and
  // DropGraphPieces can run at any moment.
  if (handle == -1) return -1;
  graph->surfaceHandles[graph->surfaceCount++] = static_cast<std::uint32_t>(handle);
  return 0;
}

// The side flags of every piece, over the graph's own size.
void SetSideFlags(const GraphData* graph) {
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    // Runs once all the pieces have been made, so the handles are used without a null check.
    // PutModiGraphInt3D reads these flags to choose the corner it measures from.
    Surface3DData* piece = GetSurface3DData(static_cast<int>(graph->surfaceHandles[i]));
    PieceSideFlags(piece->vertices, graph->width, graph->height, piece->sideFlags);
  }
}

}  // namespace

int AddSurface3DData(int textureWidth, int textureHeight, int destX, int destY, int width,
                     int height, int srcX, int srcY, int owner, const Surface3DData* source,
                     int texX, int texY, const SurfaceFormatRequest* request) {
  if (!Direct3DPathOn()) return RefuseWithoutDevice();
  EnsureTable();
  if (g_surface3D.header.count >= HandleSlotCount(HANDLE_TEXTURE))
    return WriteLog("３Ｄグラフィックの数が許容量を越えました。\n");
  auto* piece = static_cast<Surface3DData*>(PELTO_ALLOC_ZEROED(sizeof(Surface3DData)));
  if (!piece) return WriteLog("メモリの確保に失敗しました in AddSurface3DData \n");

  int texture = -1;
  if (source) {
    // A derived piece holds one more reference on its source's texture instead of a copy; the
    // texture size and request passed in are not used then.
    texture = source->textureHandle;
    if (AddSurfaceDataRef(texture) == -1) texture = -1;
    // The source's own offsets are added, so positions stay counted from the texture's corner
    // through repeated derivation: an offset of 5 in a piece that starts at texX 10 gives 15.
    texX += source->texX;
    texY += source->texY;
    srcX += source->srcX;
    srcY += source->srcY;
  } else {
    // A piece's storage is always a texture, whatever the graph's request says of it.
    SurfaceFormatRequest textureRequest = request ? *request : SurfaceFormatRequest{};
    textureRequest.texture = 1;
    texture = AddSurfaceData(1, textureWidth, textureHeight, g_drawState.transparentColor,
                             &textureRequest);
  }
  const SurfaceData* data = GetSurfaceData(texture);
  if (!data) {
    FreeTracked(piece);
    return -1;
  }
  // The fields are 16 bits wide, so larger positions or sizes would be cut.
  piece->destX = static_cast<std::uint16_t>(destX);
  piece->destY = static_cast<std::uint16_t>(destY);
  piece->texX = static_cast<std::uint16_t>(texX);
  piece->texY = static_cast<std::uint16_t>(texY);
  piece->srcX = static_cast<std::int16_t>(srcX);
  piece->srcY = static_cast<std::int16_t>(srcY);
  piece->width = static_cast<std::uint16_t>(width);
  piece->height = static_cast<std::uint16_t>(height);
  // The size comes from the texture actually held, since the arguments do not describe a shared
  // one.
  BuildPieceVertices(destX, destY, width, height, texX, texY, data->width, data->height,
                     piece->vertices);
  piece->owner = owner;
  piece->textureHandle = texture;
  const int handle = AddHandleRecord(&g_surface3D, piece);
  if (handle == -1) {
    // Gives back the reference taken above. A texture shared with a source survives, because it is
    // deleted only when no references remain.
    if (ReleaseSurfaceDataRef(texture) == 0) DeleteSurfaceData(texture);
    FreeTracked(piece);
  }
  return handle;
}

Surface3DData* GetSurface3DData(int handle) { return GetHandleRecord(&g_surface3D, handle); }

int DeleteSurface3DData(int handle) {
  // Taken out of the table first, so the handle stops resolving while the piece is torn down; a
  // second delete gets null and returns -1.
  Surface3DData* piece = RemoveHandleRecord(&g_surface3D, handle);
  if (!piece) return -1;
  const int texture = piece->textureHandle;
  // Only the last piece using a texture takes it down. The device must let go between the release
  // and the delete, while the surface can still be looked up and queued quads can still read it.
  if (ReleaseSurfaceDataRef(texture) == 0) {
    LetGoOfTexture(GetSurfaceData(texture));
    DeleteSurfaceData(texture);
  }
  // Tells whoever registered the flag that the piece is gone; it must still be valid memory at
  // this point.
  if (piece->deletionFlag) *piece->deletionFlag = 1;
  FreeTracked(piece);
  return 0;
}

SurfaceData* PieceTexture(const Surface3DData* piece) {
  // Accepts null so that it can be chained onto FirstPiece, as the clear of a texture target does.
  return piece ? GetSurfaceData(piece->textureHandle) : nullptr;
}

Surface3DData* FirstPiece(const GraphData* graph) {
  if (!graph || graph->surfaceCount == 0) return nullptr;
  return GetSurface3DData(static_cast<int>(graph->surfaceHandles[0]));
}

int ReleaseGraphPieces(GraphData* graph) {
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i)
    DeleteSurface3DData(static_cast<int>(graph->surfaceHandles[i]));
  // Emptying the count makes a second release do nothing; the old handles stay in the array but
  // are no longer reached.
  graph->surfaceCount = 0;
  return 0;
}

int DeleteAllSurface3DData() {
  // Deletes from the table's side: the counts and handle lists held by the graphs are not touched.
  ForEachHandle(&g_surface3D, DeleteSurface3DData);
  return 0;
}

int RestoreGraphPieces(const GraphData* graph) {
  int result = 0;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const Surface3DData* piece = GetSurface3DData(static_cast<int>(graph->surfaceHandles[i]));
    // A failure is remembered but the loop goes on, so the remaining textures still get restored.
    // Handles that no longer resolve are skipped without counting as failures.
    if (piece && RestoreSurfaceData(piece->textureHandle) == -1) result = -1;
  }
  return result;
}

int CreateGraphPieces(GraphData* graph) {
  if (!Direct3DPathOn()) return RefuseWithoutDevice();
  // Render targets and forced 32-bit alpha graphs may take textures up to the device's largest.
  const int uncapped = graph->drawable || graph->forced32BitAlpha == 1;
  int screenWidth = 0;
  QueryScreenSize(&screenWidth, nullptr);
  int widths[kGraphPiecesMax];
  int heights[kGraphPiecesMax];
  const int columns = DivideTextureLength(graph->width, widths, uncapped, g_d3d.minTextureSize,
                                          g_d3d.maxTextureSize, screenWidth);
  const int rows = DivideTextureLength(graph->height, heights, uncapped, g_d3d.minTextureSize,
                                       g_d3d.maxTextureSize, screenWidth);
  TextureCell cells[kGraphPiecesMax];
  // If either length could not be divided, the cells are not computed, as widths or heights would
  // then not hold a usable list.
  const int count =
      columns == -1 || rows == -1
          ? -1
          : SplitGraphIntoCells(graph->width, graph->height, widths, columns, heights, rows,
                                (g_d3d.textureCaps & kTextureCapsSquareOnly) != 0, cells);
  if (count == -1) return WriteLog("グラフィックを分割するテクスチャの数が多すぎます\n");

  const SurfaceFormatRequest request = GraphFormatRequest(graph);
  // Must be zero before the first KeepPiece, which uses it as the next free index.
  graph->surfaceCount = 0;
  for (int i = 0; i < count; ++i) {
    const TextureCell& c = cells[i];
    // For a new graph the source position equals the place in the graph, and no source piece is
    // given, so each cell gets a texture of its own. One failure deletes the pieces made so far,
    // so a graph is never left partly built.
    if (KeepPiece(graph,
                  AddSurface3DData(c.textureWidth, c.textureHeight, c.destX, c.destY, c.width,
                                   c.height, c.destX, c.destY, static_cast<int>(graph->handle),
                                   nullptr, 0, 0, &request)) == -1)
      return DropGraphPieces(graph);
  }
  SetSideFlags(graph);
  return 0;
}

int DeriveGraphPieces(GraphData* graph, int x, int y, int width, int height,
                      const GraphData* source) {
  graph->surfaceCount = 0;
  for (std::uint32_t i = 0; i < source->surfaceCount; ++i) {
    const Surface3DData* piece = GetSurface3DData(static_cast<int>(source->surfaceHandles[i]));
    // A source piece that no longer resolves ends the whole derivation rather than leaving a hole
    // in the new graph.
    if (!piece) return DropGraphPieces(graph);
    const PieceArea area{piece->destX, piece->destY, piece->width, piece->height};
    DerivedArea part{};
    // Source pieces that the requested area does not touch add nothing.
    if (!DerivePieceArea(area, x, y, width, height, &part)) continue;
    const SurfaceData* texture = GetSurfaceData(piece->textureHandle);
    if (!texture) return DropGraphPieces(graph);
    // Texture and source positions are counted from the source piece's own.
    if (KeepPiece(graph, AddSurface3DData(texture->width, texture->height, part.destX, part.destY,
                                          part.width, part.height, part.offsetX, part.offsetY,
                                          static_cast<int>(graph->handle), piece, part.offsetX,
                                          part.offsetY, nullptr)) == -1)
      return DropGraphPieces(graph);
  }
  // The area met none of the source's pieces. Nothing was made, so there is nothing to drop.
  if (graph->surfaceCount == 0) return -1;
  SetSideFlags(graph);
  return 0;
}

int FillGraphColor3D(GraphData* graph, int red, int green, int blue, int alpha) {
  // Queued quads must be drawn with the texture's old contents before the fill replaces them.
  if (Device3D* device = CurrentDevice3D()) FlushVertices(device);
  int result = 0;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const Surface3DData* piece = GetSurface3DData(static_cast<int>(graph->surfaceHandles[i]));
    if (!piece) return -1;
    // Combining with or keeps a -1 from one piece through later zeros, while the other pieces are
    // still filled.
    result |= FillSurfaceData(piece->textureHandle, red, green, blue, alpha);
  }
  return result;
}
