// Where a graph keeps its pixels. Each kind of storage is one table of operations, chosen when
// the graph is made (MakeGraphData) and kept in its record; everything outside the storage
// calls through the table and never names the storage's own records. The two kinds: one 2D
// surface (kSurface2DStorage, draw2d/surface2d.h) and Direct3D texture pieces
// (kTexturePieceStorage, draw3d/graph_pieces.h). Windows builds only; everything runs under the
// library lock.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include "image/color_format.h"
#include "image/pixel_transfer.h"

struct GraphData;
struct GraphImage;
struct SurfaceData;

// A movie's newest frame as the storages read it: the DirectDraw surface it was decoded into,
// with its size and pixel layout.
struct MovieFrame {
  IDirectDrawSurface4* surface;
  int width, height;
  const ColorFormat* format;
};

struct GraphStorage {
  // 1: the pieces are textures that only the Direct3D device draws.
  int inTextures;

  // The storage of a new graph of the record's size and format request; of a rectangle of the
  // source graph, sharing its pixels. -1 when it cannot be made (what was made is let go).
  int (*create)(GraphData* graph);
  int (*derive)(GraphData* graph, int x, int y, int width, int height, const GraphData* source);
  // Lets go of the graph's pieces (the pixels go with the last graph sharing them).
  int (*release)(GraphData* graph);

  // Fills every pixel. Writes the picture from (sourceX, sourceY) on over the whole graph, as
  // far as the picture reaches; writes the picture's rectangle to (x, y) of the graph. An alpha
  // picture's red channel goes into the alpha of storages that keep one.
  int (*fill)(GraphData* graph, int red, int green, int blue, int alpha);
  int (*writePicture)(const GraphImage* image, const GraphImage* alphaImage, int sourceX,
                      int sourceY, GraphData* graph);
  int (*writeRect)(const GraphImage* image, const GraphImage* alphaImage, const PixelRect* rect,
                   int x, int y, GraphData* graph);
  // Copies (x1, y1)-(x2, y2) of the draw target into the graph from its top-left corner. With
  // wholeScreen 0, the front screen in window mode is read as the whole desktop.
  int (*readScreen)(int x1, int y1, int x2, int y2, const GraphData* graph, int wholeScreen);
  // Clears the graph while it is the draw target (with its Z buffer).
  int (*clear)(const GraphData* graph);

  // The draw members: at its own size at (x, y); scaled into (x1, y1)-(x2, y2); mapped onto four
  // corners (top-left, top-right, bottom-left, bottom-right of the picture). integer 1: the
  // positions came as whole pixels, and the 3D side samples them as the 2D side does; the 2D side
  // cuts every position to a whole pixel.
  int (*draw)(int x, int y, const GraphData* graph, int transparent);
  int (*drawScaled)(float x1, float y1, float x2, float y2, const GraphData* graph, int transparent,
                    int integer);
  int (*drawCorners)(const float (&corners)[8], const GraphData* graph, int transparent,
                     int integer);

  // The movie's newest frame into the graph (its part of the frame, for a derived graph).
  int (*copyMovieFrame)(const MovieFrame* frame, GraphData* graph);
  // After the display surfaces were lost: 0 when no piece was lost, -1 when one was (it is made
  // again; its pixels must be written again).
  int (*restore)(const GraphData* graph);

  // The record of the surface holding the graph's pixels at (x, y) of the graph; null outside
  // the graph or without pieces.
  SurfaceData* (*surfaceAt)(const GraphData* graph, int x, int y);
  // The surface the Direct3D device renders into while the graph is the draw target: 0 with
  // *surface set; -1 when the graph cannot be a target; -2 when only the device cannot render
  // into it (the 2D side still can).
  int (*deviceTarget)(const GraphData* graph, IDirectDrawSurface7** surface);

  // The pixels of rect (inside the graph) into `out`, a picture of the rectangle's size in 32-bit
  // blue, green, red, alpha (ColorFormatARGB32); a graph without alpha reads 255. Drawing pending
  // on the device is finished first. -1 when a piece cannot be read.
  int (*readRect)(const GraphData* graph, const PixelRect& rect, GraphImage* out);
};
