// How a graph kept in textures is cut into pieces: the texture side lengths along each axis, the
// grid of cells they make, what a derived graph takes of each piece of its source, and each
// piece's drawing template (four vertices and the side flags of the free-quadrilateral drawing).
// Platform-free: the texture limits and the screen width come in as arguments.
#pragma once
#include <cstdint>

#include "draw3d/device_state.h"

// A graph holds at most this many pieces, so neither axis needs more lengths.
constexpr int kGraphPiecesMax = 16;

// The texture side lengths that cover `length` pixels, each a power of two within the limits;
// uncapped 1 lets them grow to maxTextureSize, otherwise they stay within the power of two that
// covers the screen width. Writes up to kGraphPiecesMax entries and returns how many; -1 when
// more would be needed or length is not positive.
int DivideTextureLength(int length, int* lengths, int uncapped, int minTextureSize,
                        int maxTextureSize, int screenWidth);

// One texture of a graph: where it sits, its size, and how much of the graph it shows.
struct TextureCell {
  int destX, destY;
  int textureWidth, textureHeight;
  int width, height;  // cut to the graph
};

// The cells of the grid of widths by heights, rows top first, each row left to right; on a
// square-only device every oblong cell is cut into squares of its shorter side. Cells lying
// wholly outside the graph are left out. Writes up to kGraphPiecesMax cells and returns how
// many; -1 when more would be needed.
int SplitGraphIntoCells(int graphWidth, int graphHeight, const int* widths, int widthCount,
                        const int* heights, int heightCount, int squareOnly, TextureCell* cells);

// A piece as its source graph holds it (rectangle in the graph) and as a derived graph takes it.
struct PieceArea {
  int destX, destY;
  int width, height;
};
struct DerivedArea {
  int destX, destY;  // in the derived graph
  int width, height;
  int offsetX, offsetY;  // where that part starts inside the source piece
};
// The part of a source piece that the rectangle (x, y, width, height) of the source graph
// shows. Returns 0 when they do not overlap.
int DerivePieceArea(const PieceArea& source, int x, int y, int width, int height, DerivedArea* out);

// The template vertices of a piece in the order top-left, top-right, bottom-left, bottom-right:
// graph-local positions, z 0, rhw 1, white, and the texture coordinates of its pixels.
void BuildPieceVertices(int destX, int destY, int width, int height, int texX, int texY,
                        int textureWidth, int textureHeight, GraphVertex vertices[4]);

// Per vertex: 1 when it lies on the upper-left side of the line from the graph's bottom-left to
// its top-right corner (the line itself included).
void PieceSideFlags(const GraphVertex vertices[4], int graphWidth, int graphHeight,
                    std::uint8_t flags[4]);
