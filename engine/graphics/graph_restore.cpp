// Bringing graphs back after the display surfaces were lost: the lost marks, the restore of one
// graph's surfaces in place, and the reload of the graphs that came from files. The rebuild of
// the display around them is system/graphics_restore.cpp.
#include <cstring>

#include "core/log.h"
#include "core/stream.h"
#include "core/text_encoding.h"
#include "draw2d/graph_storage.h"
#include "graphics/font.h"
#include "graphics/graph.h"
#include "graphics/graph_load.h"
#include "graphics/graph_restore.h"
#include "graphics/movie.h"

namespace {

// The longest folder a reload accepts.
constexpr std::size_t kRestoreFolderMax = 128;

// The pictures of the graph reloaded last, kept for the next graph of the same file.
struct LoadedPictures {
  bool loaded = false;
  int hasAlpha = 0;
  GraphImage picture{};
  GraphImage alpha{};
  const GraphData* from = nullptr;

  void Release() {
    FreeGraphImage(&picture);
    FreeGraphImage(&alpha);
    loaded = false;
    from = nullptr;
  }
  bool SameSource(const GraphData* graph) const {
    return loaded && std::strcmp(from->fileName, graph->fileName) == 0 &&
           std::strcmp(from->folder, graph->folder) == 0 && from->reversed == graph->reversed;
  }
};

}  // namespace

int SetGraphRestoreCallback(int (*callback)()) {
  g_graphSystem.restoreCallback = callback ? callback : RestoreGraphs;
  return 0;
}

int RestoreGraphs() {
  WriteLog("グラフィックを復帰します\n");
  char folder[kFolderBufferSize] = "";
  const bool haveFolder = g_stream.fileAccess.getFolder(folder) != 0;
  LoadedPictures pictures;
  for (int slot = 0; slot < g_graphTable.header.nextSlot; ++slot) {
    if (!g_graphTable.slots[slot]) continue;
    GraphData* graph = GetGraphData(HandleOfSlot(&g_graphTable, slot));
    if (!graph || graph->lost != 1 || graph->fileName[0] == '\0') continue;
    if (graph->nameCut || std::strlen(graph->folder) > kRestoreFolderMax) {
      graph->lost = 0;
      continue;
    }
    if (!pictures.SameSource(graph)) {
      pictures.Release();
      g_stream.fileAccess.setFolder(graph->folder);
      // Folders are kept in UTF-8; the name in the encoding it was given in, which the file is
      // opened in again.
      char logFolder[kLogTextBufferSize];
      char logName[kLogTextBufferSize];
      TextForLog(graph->folder, kTextUtf8, logFolder);
      const char* name = TextForLog(graph->fileName, graph->nameEncoding, logName);
      WriteLogFormat("パス:%s ファイル:%s をロードします", logFolder, name);
      const int encoding = g_text.encoding;
      g_text.encoding = graph->nameEncoding;
      const int loaded =
          LoadGraphImageWithAlpha(graph->fileName, nullptr, 0, 0, nullptr, 0, 0, &pictures.picture,
                                  &pictures.alpha, static_cast<int>(graph->reversed));
      g_text.encoding = encoding;
      if (loaded == -1) {
        WriteLogFormat("パス:%s ファイル:%s がロードできませんでした", logFolder, name);
        graph->lost = 0;
        continue;
      }
      pictures.loaded = true;
      pictures.hasAlpha = loaded == 0;
    }
    pictures.from = graph;
    WriteImageToGraph(&pictures.picture, pictures.hasAlpha ? &pictures.alpha : nullptr,
                      graph->sourceX, graph->sourceY, static_cast<int>(graph->handle),
                      static_cast<int>(graph->reversed));
    graph->lost = 0;
  }
  pictures.Release();
  if (haveFolder) g_stream.fileAccess.setFolder(folder);
  return 0;
}

int MarkGraphsLost() {
  RecreateAllFonts();
  ForEachHandle(&g_graphTable, [](int graph) { GetGraphData(graph)->lost = 1; });
  if (g_graphSystem.restoreCallback) g_graphSystem.restoreCallback();
  return 0;
}

int RestoreLostGraph(int handle) {
  const GraphData* graph = GetGraphData(handle);
  if (!graph) return -1;
  graph->storage->restore(graph);
  RestoreMovieSurfaces(graph->movie);
  return 0;
}
