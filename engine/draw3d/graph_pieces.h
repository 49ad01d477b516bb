// The texture pieces of graphs, as the graph system and the 3D drawing see them: the piece
// table, pieces made for new and derived graphs and deleted, and the transfers of pictures into
// them. Windows builds only; everything runs under the library lock.
#pragma once
#include <cstdint>

#include "core/handle.h"
#include "draw2d/graph_record.h"
#include "draw2d/surface_data.h"
#include "draw3d/device_state.h"
#include "image/graph_image.h"
#include "image/pixel_transfer.h"

// One rectangular piece of a graph, held in (part of) one texture.
struct GraphStorage;

struct Surface3DData {
  HandleRecordHeader header;   // check number
  std::int32_t* deletionFlag;  // set to 1 when the piece is deleted; null for none
  std::uint16_t destX, destY;  // where the piece sits in the graph
  std::uint16_t texX, texY;    // where its pixels sit in the texture
  std::int16_t srcX, srcY;     // where it is filled from in the source picture
  std::uint16_t width, height;
  GraphVertex vertices[4];     // graph-local: top-left, top-right, bottom-left, bottom-right
  std::uint8_t sideFlags[4];   // upper-left of the graph's rising diagonal
  std::int32_t owner;          // the graph's handle
  std::int32_t textureHandle;  // a SurfaceData handle, shared by reference
};

using Surface3DTable = HandleTable<Surface3DData, HANDLE_TEXTURE>;
extern Surface3DTable g_surface3D;

// The storage operations of graphs kept in texture pieces (draw2d/graph_storage.h).
extern const GraphStorage kTexturePieceStorage;

// Makes a piece: on a new texture of the given size and request, or, with a source piece, on
// the source's texture (one more reference), with texX, texY, srcX and srcY counted from the
// source's. Returns the piece handle, or -1 with the reason in the log.
int AddSurface3DData(int textureWidth, int textureHeight, int destX, int destY, int width,
                     int height, int srcX, int srcY, int owner, const Surface3DData* source,
                     int texX, int texY, const SurfaceFormatRequest* request);
// The record, or null for a refused handle.
Surface3DData* GetSurface3DData(int handle);
// The texture record of a piece; the graph's first piece (at its top-left corner). Null for
// null or refused records.
SurfaceData* PieceTexture(const Surface3DData* piece);
Surface3DData* FirstPiece(const GraphData* graph);
// Deletes the piece and, with the last reference, its texture.
int DeleteSurface3DData(int handle);
int DeleteAllSurface3DData();
// Deletes every piece of the graph (each texture goes with its last piece); the graph keeps none.
int ReleaseGraphPieces(GraphData* graph);
// Restores the lost textures of a graph's pieces (their pixels are not brought back): 0, or -1
// when one could not be restored.
int RestoreGraphPieces(const GraphData* graph);

// A graph's pieces: cut to the texture limits, or a rectangle of another graph's pieces sharing
// their textures. On failure the pieces made so far are deleted again.
int CreateGraphPieces(GraphData* graph);
int DeriveGraphPieces(GraphData* graph, int x, int y, int width, int height,
                      const GraphData* source);

// The picture's rectangle goes to (x, y) of the piece (of the graph, for the second), an alpha
// picture's red channel into the alpha bits of textures that have them.
int TransferImageToPiece(const GraphImage* image, const GraphImage* alphaImage,
                         const PixelRect* rect, int x, int y, int piece);
int TransferImageToPieces(const GraphImage* image, const GraphImage* alphaImage,
                          const PixelRect* rect, int x, int y, GraphData* graph);
// Each piece of the graph from its own source rectangle of the surface (a movie's frame).
// -1 when the surface cannot be locked.
int TransferSurfaceToPieces(IDirectDrawSurface7* surface, GraphData* graph);
int FillGraphColor3D(GraphData* graph, int red, int green, int blue, int alpha);
// The texture storage's read member (GraphStorage::readRect).
int ReadGraphPieces(const GraphData* graph, const PixelRect& rect, GraphImage* out);
