// Graphs: rectangular pictures named by HANDLE_GRAPH handles. A GraphData record holds no pixels;
// they live in one 2D surface or in Direct3D texture pieces, chosen when the graph is made and
// reached through the record's storage operations (draw2d/graph_storage.h).
// Windows builds only; everything runs under the library lock.
#pragma once
#include <cstdint>

#include "draw2d/pixel_transfer.h"
#include "image/graph_image.h"
#include "core/handle.h"
#include "draw2d/surface_data.h"

struct GraphStorage;

constexpr int kGraphStorageMax = 16;  // one 2D surface, or up to 16 texture pieces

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

// Records and storage. MakeGraphData ends the program when the table is full or memory runs out.
int MakeGraphData(int width, int height, int wantsTexture, GraphData** out, int alphaChannel);
int CreateGraph(int width, int height, int wantsTexture, int alphaChannel);
int CreateGraphDefault(int width, int height);
int DeriveGraph(int x, int y, int width, int height, int source);
int RemoveGraph(int handle, int logFlag);
// The body of DeleteGraph: RemoveGraph without a log line.
int DeleteGraphBody(int graph);
int RemoveAllGraphs(int logFlag);
GraphData* GetGraphData(int handle);
int QueryGraphSize(int handle, int* width, int* height);
int SetGraphDeletionFlag(int handle, std::int32_t* flag);
int FillGraphColor(int handle, int red, int green, int blue, int alpha);
int SetGraphFileName(int handle, const char* fileName);
int WriteImageToGraph(const GraphImage* image, const GraphImage* alphaImage, int sourceX,
                      int sourceY, int handle, int reversed);
int WriteImageRectToGraph(const GraphImage* image, const GraphImage* alphaImage,
                          const PixelRect* rect, int x, int y, int handle, int reversed);

// The graph system's life, and the body of SetDrawTarget, which chooses the draw target.
// StartGraphSystem (system/screen_mode.h) runs the set-up in two halves with Direct3D between
// them: the opening log line and fresh records (-1 when the system is up already), then the
// choice of the 3D path, the draw target and area and the font settings.
int BeginGraphSystem();
int CompleteGraphSystem();
int StopGraphSystem();
int SetDrawTargetBody(int target);
// The draw target's graph went: drawing goes to the back screen (or nowhere while the graph
// system is down).
void DropDrawTarget();
// Sets every graph's lost flag, re-creates the fonts and runs the restore callback.
int MarkGraphsLost();
