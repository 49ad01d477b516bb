// Graph records: rectangular pictures named by HANDLE_GRAPH handles. A GraphData record holds no
// pixels; they live in one 2D surface or in Direct3D texture pieces, reached through the record's
// storage operations (draw2d/graph_storage.h). The table, its lookups and the graph system's
// record sit here, below both storages; making and removing graphs is graphics/graph.h.
// Windows builds only; everything runs under the library lock.
#pragma once
#include <cstdint>

#include "core/handle.h"
#include "draw2d/surface_data.h"

struct GraphStorage;

constexpr int kGraphStorageMax = 16;  // one 2D surface, or up to 16 texture pieces
constexpr int kGraphSideMax = 8192;   // the largest side of a blank graph (pelto.h says it)

struct GraphData {
  HandleRecordHeader header;
  std::int32_t* deletionFlag;  // set to 1 when the graph is deleted; null when none
  std::uint32_t handle;
  // The format request handed on to the storage, in SurfaceFormatRequest's order.
  std::uint8_t texture;  // 1: texture pieces; 0: one 2D surface
  std::uint8_t alphaChannel;
  std::uint8_t drawable;
  std::uint8_t systemMemory;
  std::uint8_t alphaTest;
  std::uint8_t colorBitDepth;
  std::uint32_t reversed;  // loaded mirrored; a reload mirrors again
  std::uint32_t forced32BitAlpha;
  std::uint32_t surfaceHandles[kGraphStorageMax];
  std::uint32_t surfaceCount;
  char fileName[64];              // empty for graphs made from memory or by drawing
  std::int32_t nameEncoding;      // the text encoding the file name is in
  char folder[256];               // the current folder when the file name was recorded
  std::int32_t sourceX, sourceY;  // where the graph sits in the picture it was filled from
  std::int32_t width, height;
  std::int32_t movie;  // HANDLE_MOVIE handle playing into the graph, -1 for none
  std::int32_t lost;   // pixels lost with the display surfaces, waiting for a reload
  // 1: the file name or folder did not fit its field; the cut name may be another file or
  // none, so the graph is not reloaded.
  std::int32_t nameCut;
  // Where the pixels are kept (draw2d/graph_storage.h); chosen with `texture`, never changed.
  const GraphStorage* storage;
};

using GraphTable = HandleTable<GraphData, HANDLE_GRAPH>;
extern GraphTable g_graphTable;

struct GraphSettings {
  int useTextures;
  int defaultAlphaChannel;
  int drawable;
  int systemMemory;
  int alphaTest;
  int colorBitDepth;  // 0: automatic
  int forced32BitAlpha;
};

struct GraphSystemState {
  int initialised;
  int drawing3D;  // the Direct3D side came up and draws
  GraphSettings settings;
  int targetWidth, targetHeight;  // of the current draw target
  int (*restoreCallback)();
  int defaultFont;
  // What the default font is made from (graphics/font.h).
  char defaultFontFace[256];  // empty: the system's face
  int defaultFontSize, defaultFontThickness, defaultFontType, defaultFontCharSet;
  int defaultFontEdgeSize, defaultFontSpacing;
};

extern GraphSystemState g_graphSystem;

SurfaceFormatRequest GraphFormatRequest(const GraphData* graph);

GraphData* GetGraphData(int handle);
// The size of a graph, or of the screen for SCREEN_BACK and SCREEN_FRONT, where the pointers are
// given; -1 for an unknown handle.
int QueryGraphSizeBody(int handle, int* width, int* height);
