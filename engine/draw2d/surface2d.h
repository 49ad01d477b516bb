// 2D surfaces: a graph that is not kept in textures holds its pixels in one 2D surface, a
// rectangle of a SurfaceData record's DirectDraw surface. A derived graph's surface shares its
// source's record at an offset. Windows builds only; everything runs under the library lock.
#pragma once
#include <cstdint>

#include "core/handle.h"
#include "draw2d/graph_record.h"
#include "draw2d/surface_data.h"
#include "image/graph_image.h"
#include "image/pixel_transfer.h"

struct GraphStorage;
struct MovieFrame;

struct Surface2D {
  HandleRecordHeader header;
  std::int32_t* deletionFlag;
  std::int16_t xInGraph, yInGraph;  // always 0, 0: a graph has one piece
  std::int16_t sourceX, sourceY;    // top left inside the SurfaceData surface
  std::int16_t width, height;
  std::int32_t owner;         // the graph (or font cache) handle that owns the surface
  std::uint32_t surfaceData;  // HANDLE_SURFACEDATA handle of the pixels
};

// The widest and tallest 2D surface the record's fields hold.
constexpr int kSurface2DSideMax = 32767;

using Surface2DTable = HandleTable<Surface2D, HANDLE_SURFACE2D>;
extern Surface2DTable g_surface2D;

// The storage operations of graphs kept in one 2D surface (draw2d/graph_storage.h).
extern const GraphStorage kSurface2DStorage;

int AddSurface2D(int width, int height, int xInGraph, int yInGraph, int owner,
                 const Surface2D* shared, int sourceX, int sourceY,
                 const SurfaceFormatRequest* request);
Surface2D* GetSurface2D(int handle);
// The record holding the surface's pixels; null for a null surface or a refused record.
SurfaceData* GetSurface2DData(const Surface2D* surface);
int SetSurface2DDeletionFlag(int handle, std::int32_t* flag);
int DeleteSurface2D(int handle);
int DeleteAllSurface2D();
int DeleteGraphSurfaces2D(GraphData* graph);
int MakeGraphSurface2D(GraphData* graph);
int MakeDerivedSurface2D(GraphData* graph, int x, int y, int width, int height,
                         const GraphData* source);

// The graphics restore: every 2D surface's DirectDraw surface is dropped and made again (with
// its colour key), keeping records and handles.
int ReleaseAllSurface2DMemory();
int RecreateAllSurface2DMemory();
// 0 when none of the graph's surfaces was lost; -1 when one was (it is restored, its pixels
// must be written again).
int RestoreGraphSurfaces2D(const GraphData* graph);
// The same over the screen surfaces and every 2D surface.
int RestoreAllSurfaces2D();

// The 2D half of SetDrawTarget, after the target was accepted.
int SetTargetSurface2D(int target);

// Picture transfer into a graph's 2D surface: the picture's rectangle goes to (x, y) of the
// surface. An alpha image's red channel becomes the alpha of surfaces that keep an alpha plane.
int WriteImageToSurface2D(const GraphImage* image, const GraphImage* alphaImage,
                          const PixelRect* rect, int x, int y, int handle);
int WriteImageToGraph2D(const GraphImage* image, const GraphImage* alphaImage, int x, int y,
                        GraphData* graph);
int WriteImageRectToGraph2D(const GraphImage* image, const GraphImage* alphaImage,
                            const PixelRect* rect, int x, int y, GraphData* graph);
int FillGraphColor2D(GraphData* graph, int red, int green, int blue, int alpha);
// The movie's newest frame into a graph's 2D surface, converted when the layouts differ.
int CopyMovieFrameToSurface2D(const MovieFrame* movie, GraphData* graph);
