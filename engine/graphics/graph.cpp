#include "graphics/graph.h"

#include <cstring>

#include "core/fatal.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/stream.h"
#include "core/text_encoding.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_storage.h"
#include "draw2d/surface2d.h"
#include "draw3d/graph_pieces.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "graphics/movie.h"
#include "pelto.h"

int MakeGraphData(int width, int height, int wantsTexture, GraphData** out, int alphaChannel) {
  // The table is zero from load: it takes its type and size on first use.
  if (g_graphTable.header.slotCount == 0) ResetHandleTable(&g_graphTable);
  // A full table or no memory refuses the graph; the program goes on with the ones it has.
  if (g_graphTable.header.count >= HandleSlotCount(HANDLE_GRAPH))
    return WriteLog("グラフィックの数が許容量を越えました\n");
  auto* graph = static_cast<GraphData*>(PELTO_ALLOC_ZEROED(sizeof(GraphData)));
  if (!graph) return WriteLog("メモリの確保に失敗しました in MakeGraphData\n");
  const int handle = AddHandleRecord(&g_graphTable, graph);
  if (handle == -1) {
    FreeTracked(graph);
    return -1;
  }
  const GraphSettings& settings = g_graphSystem.settings;
  graph->handle = static_cast<std::uint32_t>(handle);
  graph->width = width;
  graph->height = height;
  graph->movie = -1;
  graph->forced32BitAlpha = static_cast<std::uint32_t>(settings.forced32BitAlpha);
  graph->texture = wantsTexture && settings.useTextures && g_graphSystem.drawing3D &&
                   !g_display.systemMemoryScreen;
  graph->storage = graph->texture ? &kTexturePieceStorage : &kSurface2DStorage;
  if (settings.drawable) {
    graph->drawable = 1;
  } else {
    graph->alphaChannel = alphaChannel != 0;
    graph->alphaTest = settings.alphaTest != 0;
  }
  graph->systemMemory = settings.systemMemory != 0;
  graph->colorBitDepth = static_cast<std::uint8_t>(settings.colorBitDepth ? settings.colorBitDepth
                                                   : alphaChannel == 1    ? 32
                                                                          : QueryScreenBitDepth());
  if (graph->forced32BitAlpha == 1) {
    graph->colorBitDepth = 32;
    graph->alphaTest = 0;
    graph->alphaChannel = 1;
    graph->drawable = 0;
  }
  if (out) *out = graph;
  return handle;
}

int CreateGraph(int width, int height, int wantsTexture, int alphaChannel) {
  GraphData* graph = nullptr;
  const int handle = MakeGraphData(width, height, wantsTexture, &graph, alphaChannel);
  if (handle == -1) return WriteLog("グラフィックの作成に失敗しました\n");
  if (graph->storage->create(graph) == -1) {
    // The record goes again: nobody holds its handle.
    RemoveGraph(handle, 0);
    return WriteLog("グラフィックの作成に失敗しました\n");
  }
  return handle;
}

int CreateGraphDefault(int width, int height) {
  return CreateGraph(width, height, 1, g_graphSystem.settings.defaultAlphaChannel);
}

int DeriveGraphBody(int x, int y, int width, int height, int source) {
  const GraphData* from = GetGraphData(source);
  if (!from) return -1;
  // A rectangle that starts outside the source, or has no pixels, cannot be shown.
  if (x < 0 || y < 0 || x >= from->width || y >= from->height || width <= 0 || height <= 0)
    return -1;
  // A rectangle that runs over the edge is cut, not refused: at x = 80 in a source 100 wide, a
  // width of 50 becomes 20. The start was checked above, so at least one pixel remains.
  if (x + width > from->width) width = from->width - x;
  if (y + height > from->height) height = from->height - y;

  GraphData* graph = nullptr;
  // MakeGraphData goes by the settings of now, which may differ from those the source was made
  // under, so the source's storage and flags are copied over its choices below.
  const int handle = MakeGraphData(width, height, from->texture, &graph, from->alphaChannel);
  if (handle == -1) return WriteLog("グラフィックの派生に失敗しました終了します\n");
  graph->movie = from->movie;
  std::memcpy(graph->fileName, from->fileName, sizeof graph->fileName);
  std::memcpy(graph->folder, from->folder, sizeof graph->folder);
  graph->nameCut = from->nameCut;
  // Offsets add up through repeated derivation: 16 pixels into a graph whose own sourceX is 32
  // gives 48.
  graph->sourceX = from->sourceX + x;
  graph->sourceY = from->sourceY + y;
  graph->texture = from->texture;
  graph->storage = from->storage;
  graph->alphaChannel = from->alphaChannel;
  graph->drawable = from->drawable;
  graph->systemMemory = from->systemMemory;
  graph->alphaTest = from->alphaTest;
  graph->reversed = from->reversed;

  if (graph->storage->derive(graph, x, y, width, height, from) == -1) {
    graph->movie = -1;  // the movie is the source's: removing this record must not close it
    RemoveGraph(handle, 0);
    return WriteLog("グラフィックの派生に失敗しました終了します\n");
  }
  return handle;
}

int CreateBlankGraphBody(int width, int height, int alpha) {
  if (width <= 0 || height <= 0 || width > kGraphSideMax || height > kGraphSideMax) return -1;
  const int handle = CreateGraph(width, height, 1, alpha ? 1 : 0);
  if (handle == -1) return -1;
  FillGraphColor(handle, 0, 0, 0, 0);
  return handle;
}

int CutGraphBody(int source, int countX, int countY, int width, int height, int* handles) {
  // Only a graph is cut (the screens are not graphs), into cells within it, no more of them than
  // the graph table has room for; the handles are written only once every cell is made.
  const GraphData* from = GetGraphData(source);
  if (!from || !handles || countX <= 0 || countY <= 0 || width <= 0 || height <= 0 ||
      static_cast<long long>(countX) * width > from->width ||
      static_cast<long long>(countY) * height > from->height)
    return -1;
  const long long count = static_cast<long long>(countX) * countY;
  if (count > HandleSlotCount(HANDLE_GRAPH) - g_graphTable.header.count)
    return WriteLogFormat("CutGraph の分割数 %lld がグラフィックの空きを越えます", count);
  auto* made = static_cast<int*>(PELTO_ALLOC(sizeof(int) * static_cast<std::size_t>(count)));
  if (!made) return WriteLog("メモリの確保に失敗しました in CutGraph\n");
  for (int index = 0; index < count; ++index) {
    made[index] =
        DeriveGraphBody(index % countX * width, index / countX * height, width, height, source);
    if (made[index] != -1) continue;
    // None is left behind: the caller gets all of them or none.
    for (int i = 0; i < index; ++i) RemoveGraph(made[i], 0);
    FreeTracked(made);
    return -1;
  }
  std::memcpy(handles, made, sizeof(int) * static_cast<std::size_t>(count));
  FreeTracked(made);
  return 0;
}

int IsGraphHandleBody(int handle) { return GetGraphData(handle) ? 1 : 0; }

int RemoveGraph(int handle, int logFlag) {
  GraphData* graph = GetGraphData(handle);
  if (!graph) return -1;
  // Drawing must not go on into the surface released below; the pending drawing is flushed
  // while the target is still alive.
  if (g_drawState.drawTarget == handle) DropDrawTarget();
  // A blend graph deleted in use is switched off, so that no later drawing reads it.
  if (g_drawState.blendGraph == handle)
    SetBlendGraphSourceBody(-1, g_drawState.blendBorderParam, g_drawState.blendBorderRange);
  CloseMovieOfGraph(handle);
  graph->storage->release(graph);
  char logName[kLogTextBufferSize];
  if (logFlag)
    WriteLogFormat("グラフィック %s の削除",
                   TextForLog(graph->fileName, graph->nameEncoding, logName));
  RemoveHandleRecord(&g_graphTable, handle);
  if (graph->deletionFlag) *graph->deletionFlag = 1;
  FreeTracked(graph);
  return 0;
}

int DeleteGraphBody(int graph) { return RemoveGraph(graph, 0); }

int RemoveAllGraphs(int logFlag) {
  if (!g_graphSystem.initialised) return 0;
  ForEachHandle(&g_graphTable, [logFlag](int graph) { RemoveGraph(graph, logFlag); });
  return 0;
}

// RemoveGraph writes 1 through the record's flag pointer when the graph goes.
int SetGraphDeletionFlag(int handle, std::int32_t* flag) {
  return RegisterDeletionFlag(GetGraphData(handle), flag);
}

int FillGraphColor(int handle, int red, int green, int blue, int alpha) {
  GraphData* graph = GetGraphData(handle);
  if (!graph) return -1;
  return graph->storage->fill(graph, red, green, blue, alpha);
}

namespace {

// 1 when the text had to be cut to fit.
int CopyCut(char* dest, std::size_t size, const char* text) {
  std::size_t length = std::strlen(text);
  // Equal length counts as cut, because the terminator needs a byte: a buffer of 8 holds 7
  // characters, and a text of 8 loses its last one.
  const int cut = length >= size ? 1 : 0;
  if (cut) length = size - 1;
  std::memcpy(dest, text, length);
  dest[length] = '\0';
  return cut;
}

}  // namespace

int SetGraphFileName(int handle, const char* fileName) {
  GraphData* graph = GetGraphData(handle);
  if (!graph) return -1;
  char folder[kFolderBufferSize] = "";
  if (!g_stream.fileAccess.getFolder(folder)) folder[0] = '\0';
  graph->nameCut = CopyCut(graph->folder, sizeof graph->folder, folder) |
                   CopyCut(graph->fileName, sizeof graph->fileName, fileName ? fileName : "");
  graph->nameEncoding = g_text.encoding;
  return 0;
}

int WriteImageToGraph(const GraphImage* image, const GraphImage* alphaImage, int sourceX,
                      int sourceY, int handle, int reversed) {
  GraphData* graph = GetGraphData(handle);
  if (!graph) return -1;
  // The offsets and the reversed flag stay in the record after the write; DeriveGraphBody builds
  // on them.
  graph->sourceX = sourceX;
  graph->sourceY = sourceY;
  graph->reversed = static_cast<std::uint32_t>(reversed);
  return graph->storage->writePicture(image, alphaImage, sourceX, sourceY, graph);
}

int WriteImageRectToGraph(const GraphImage* image, const GraphImage* alphaImage,
                          const PixelRect* rect, int x, int y, int handle, int /*reversed*/) {
  GraphData* graph = GetGraphData(handle);
  if (!graph) return -1;
  // After a partial write the pixels no longer match the named file, so the name is emptied; the
  // folder stays.
  graph->fileName[0] = '\0';
  return graph->storage->writeRect(image, alphaImage, rect, x, y, graph);
}
