/*
 * Checks how a graph is cut into textures and how the pieces are then used. DivideTextureLength
 * turns a width or height into texture sides, and SplitGraphIntoCells combines both lists into
 * cells placed on the graph. DerivePieceArea finds the part of a piece that a smaller rectangle
 * takes, while BuildPieceVertices yields corners that PieceSideFlags sorts by the graph's
 * diagonal. The two cutting functions fill arrays supplied by the caller and return a count, or -1
 * when the pieces would not fit.
 */
#include "draw3d/texture_split.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Found by argument lookup from GoogleTest's comparisons and printers.
inline bool operator==(const TextureCell& a, const TextureCell& b) {
  // A field left out here would let wrong cells compare as equal in the tests below.
  return a.destX == b.destX && a.destY == b.destY && a.textureWidth == b.textureWidth &&
         a.textureHeight == b.textureHeight && a.width == b.width && a.height == b.height;
}
// Without a printer GoogleTest would show a failed comparison as raw bytes.
inline void PrintTo(const TextureCell& c, std::ostream* os) {
  *os << "{" << c.destX << "," << c.destY << " tex " << c.textureWidth << "x" << c.textureHeight
      << " shows " << c.width << "x" << c.height << "}";
}
inline bool operator==(const DerivedArea& a, const DerivedArea& b) {
  return a.destX == b.destX && a.destY == b.destY && a.width == b.width && a.height == b.height &&
         a.offsetX == b.offsetX && a.offsetY == b.offsetY;
}
inline void PrintTo(const DerivedArea& a, std::ostream* os) {
  *os << "{at " << a.destX << "," << a.destY << " " << a.width << "x" << a.height << " from "
      << a.offsetX << "," << a.offsetY << "}";
}

namespace {

std::vector<int> Divide(int length, int uncapped, int minSize, int maxSize, int screenWidth) {
  int lengths[kGraphPiecesMax] = {};
  const int count = DivideTextureLength(length, lengths, uncapped, minSize, maxSize, screenWidth);
  // A refusal becomes a one-element list, so the case table can state it as {-1} beside ordinary
  // results.
  if (count < 0) return {count};
  return std::vector<int>(lengths, lengths + count);
}

TEST(DivideTextureLength, CasesAcrossLimitsAndScreens) {
  struct Case {
    const char* what;
    int length, uncapped, minSize, maxSize, screenWidth;
    std::vector<int> expected;  // {-1}: refused
  };
  // For 200, a side of 128 leaves 72, then 64 leaves 8, which 32 covers. For 230, a side of 128
  // would leave 102, more than 96, which is three quarters of it, so one side of 256 is used. For
  // 224 exactly 96 is left and 128 stays. For 300, a side of 256 leaves 44, and the two sides of
  // 32 that would cover it merge into 64.
  const Case cases[] = {
      {"short: the smallest side", 20, 0, 32, 256, 640, {32}},
      {"exactly the smallest side", 32, 0, 32, 256, 640, {32}},
      {"screen width", 640, 0, 32, 256, 640, {256, 256, 128}},
      {"trailing 32, 32 merge", 300, 0, 32, 256, 640, {256, 64}},
      {"one over 32: 32, 32 merge", 33, 0, 32, 256, 640, {64}},
      {"falling remainders", 200, 0, 32, 256, 640, {128, 64, 32}},
      {"remainder above 3/4 doubles", 230, 0, 32, 256, 640, {256}},
      {"remainder of 3/4 exactly does not", 224, 0, 32, 256, 640, {128, 64, 32}},
      {"no merge past the largest side", 512, 0, 32, 256, 640, {256, 256}},
      {"doubling at the largest side is not allowed", 1000, 0, 32, 256, 640, {256, 256, 256, 256}},
      {"narrow screen lowers the cap", 300, 0, 32, 256, 100, {128, 128, 64}},
      {"cap is the power of two over the screen", 600, 0, 32, 2048, 640, {512, 64, 32}},
      {"uncapped: one texture over the length", 600, 1, 32, 2048, 640, {1024}},
      {"uncapped: a power of two stays", 256, 1, 32, 1024, 640, {256}},
      {"uncapped at the largest side splits", 300, 1, 32, 256, 640, {256, 64}},
      {"small minimum: halved towards it", 5, 0, 8, 256, 640, {8}},
      {"small minimum: halved while half covers", 12, 0, 8, 256, 640, {16}},
      {"small minimum: 32 above it", 20, 0, 8, 256, 640, {32}},
      {"largest side below 32", 20, 0, 8, 16, 640, {16, 16}},
      {"largest side below 32, short", 5, 0, 8, 16, 640, {8}},
      {"sixteen pieces fit", 512, 0, 32, 32, 640, std::vector<int>(16, 32)},
      {"seventeen do not", 513, 0, 32, 32, 640, {-1}},
      {"nothing to cover", 0, 0, 32, 256, 640, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Divide(c.length, c.uncapped, c.minSize, c.maxSize, c.screenWidth), c.expected);
  }
}

// Every length gets sides that cover it, are powers of two within the limits and the cap, and
// leave less than one piece's worth beyond it.
TEST(DivideTextureLength, SidesCoverTheLengthWithinTheLimits) {
  for (int length = 1; length <= 1024; ++length) {
    int lengths[kGraphPiecesMax] = {};
    const int count = DivideTextureLength(length, lengths, 0, 32, 256, 640);
    // Stops here on a refusal, because the last check reads the entry at count - 1.
    ASSERT_GT(count, 0) << length;
    int sum = 0;
    for (int i = 0; i < count; ++i) {
      // A power of two has a single bit set, so clearing its lowest bit leaves 0.
      EXPECT_EQ(lengths[i] & (lengths[i] - 1), 0) << length;
      EXPECT_GE(lengths[i], 32) << length;
      EXPECT_LE(lengths[i], 256) << length;
      sum += lengths[i];
    }
    EXPECT_GE(sum, length);
    // Without its last side the sum must fall short of the length. For 300 the sides are 256 and
    // 64: together 320, but only 256 without the last.
    EXPECT_LT(sum - lengths[count - 1], length) << "a last piece lies wholly past " << length;
  }
}

std::vector<TextureCell> Split(int graphWidth, int graphHeight, std::vector<int> widths,
                               std::vector<int> heights, int squareOnly) {
  TextureCell cells[kGraphPiecesMax] = {};
  const int count =
      SplitGraphIntoCells(graphWidth, graphHeight, widths.data(), static_cast<int>(widths.size()),
                          heights.data(), static_cast<int>(heights.size()), squareOnly, cells);
  // A refusal comes back as an empty list, which looks the same as no cells. The tests for
  // refusals therefore call the function directly.
  if (count < 0) return {};
  return std::vector<TextureCell>(cells, cells + count);
}

TEST(SplitGraphIntoCells, SquareOnlyCutsOblongCellsAlongTheirLongerSide) {
  EXPECT_EQ(Split(256, 64, {256}, {64}, 1), (std::vector<TextureCell>{{0, 0, 64, 64, 64, 64},
                                                                      {64, 0, 64, 64, 64, 64},
                                                                      {128, 0, 64, 64, 64, 64},
                                                                      {192, 0, 64, 64, 64, 64}}));
  // The 128-high texture becomes four squares of 32. The last one starts at 96 and shows only the
  // 4 rows left of 100, though its texture stays 32 high.
  EXPECT_EQ(Split(20, 100, {32}, {128}, 1), (std::vector<TextureCell>{{0, 0, 32, 32, 20, 32},
                                                                      {0, 32, 32, 32, 20, 32},
                                                                      {0, 64, 32, 32, 20, 32},
                                                                      {0, 96, 32, 32, 20, 4}}));
  // Without the square-only limit the cell stays whole.
  EXPECT_EQ(Split(256, 64, {256}, {64}, 0), (std::vector<TextureCell>{{0, 0, 256, 64, 256, 64}}));
}

TEST(SplitGraphIntoCells, SquaresWhollyPastTheGraphAreLeftOut) {
  // 33 pixels in a 64-wide texture of 8-pixel squares: the squares from x 40 on show nothing.
  const std::vector<TextureCell> cells = Split(33, 5, {64}, {8}, 1);
  // Eight squares fit across 64 pixels, starting at 0, 8 and so on up to 56. The one at 32 still
  // shows pixel 32, and the three after it are dropped.
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells.back(), (TextureCell{32, 0, 8, 8, 1, 5}));
}

TEST(SplitGraphIntoCells, MoreThanAGraphHoldsIsRefused) {
  int widths[] = {32, 32, 32, 32, 32};
  int heights[] = {32, 32, 32, 32};
  TextureCell cells[kGraphPiecesMax];
  // Five columns by four rows make 20 cells, over the limit of sixteen. With four columns the
  // count is exactly 16, which is still accepted.
  EXPECT_EQ(SplitGraphIntoCells(150, 128, widths, 5, heights, 4, 0, cells), -1);
  EXPECT_EQ(SplitGraphIntoCells(150, 128, widths, 4, heights, 4, 0, cells), 16);
  // Nine 64 x 32 cells fit; cut into squares they make eighteen.
  int wide[] = {64, 64, 64};
  EXPECT_EQ(SplitGraphIntoCells(192, 96, wide, 3, heights, 3, 0, cells), 9);
  // The limit applies to the squares after cutting, not to the number of widths times heights.
  EXPECT_EQ(SplitGraphIntoCells(192, 96, wide, 3, heights, 3, 1, cells), -1);
}

// The cells of a divided graph tile it: rows top first, running sums, each cut to the graph,
// and every pixel covered once.
TEST(SplitGraphIntoCells, CellsOfADividedGraphTileIt) {
  const int graphWidth = 600;
  const int graphHeight = 470;
  int widths[kGraphPiecesMax];
  int heights[kGraphPiecesMax];
  // The sides add up to 608 across and 480 down, so the last column shows 8 pixels less than its
  // texture and the last row 10 less.
  const int columns = DivideTextureLength(graphWidth, widths, 0, 32, 256, 640);
  const int rows = DivideTextureLength(graphHeight, heights, 0, 32, 256, 640);
  ASSERT_EQ(columns, 4);  // 256, 256, 64, 32
  ASSERT_EQ(rows, 4);     // 256, 128, 64, 32
  const std::vector<TextureCell> cells =
      Split(graphWidth, graphHeight, std::vector<int>(widths, widths + columns),
            std::vector<int>(heights, heights + rows), 0);
  ASSERT_EQ(cells.size(), 16u);
  // Cells run along a row before moving down, so with four columns index 4 starts the second row
  // and index 15 is the bottom-right cell, showing 24 x 22 of its 32 x 32.
  EXPECT_EQ(cells[1], (TextureCell{256, 0, 256, 256, 256, 256}));
  EXPECT_EQ(cells[4], (TextureCell{0, 256, 256, 128, 256, 128}));
  EXPECT_EQ(cells[15], (TextureCell{576, 448, 32, 32, 24, 22}));
  // One counter per pixel: a gap leaves a 0 and an overlap a 2. A cell reaching past the right
  // edge would also count into the next row.
  std::vector<int> covered(graphWidth * graphHeight, 0);
  for (const TextureCell& c : cells)
    for (int y = c.destY; y < c.destY + c.height; ++y)
      for (int x = c.destX; x < c.destX + c.width; ++x) ++covered[y * graphWidth + x];
  // ASSERT ends the test at the first wrong pixel, where EXPECT could report up to 282000 of them.
  for (int n : covered) ASSERT_EQ(n, 1);
}

TEST(DerivePieceArea, RectangleAcrossFourPiecesTakesAPartOfEach) {
  // The top-left four pieces of a graph split 256, 256 wide and 256, 128 high.
  const PieceArea pieces[] = {
      {0, 0, 256, 256}, {256, 0, 256, 256}, {0, 256, 256, 128}, {256, 256, 256, 128}};
  // Where each part stands in the derived graph, its size, and where it starts in its piece.
  const DerivedArea expected[] = {{0, 0, 56, 156, 200, 100},
                                  {56, 0, 44, 156, 0, 100},
                                  {0, 156, 56, 44, 200, 0},
                                  {56, 156, 44, 44, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    DerivedArea area{};
    ASSERT_EQ(DerivePieceArea(pieces[i], 200, 100, 100, 200, &area), 1) << i;
    EXPECT_EQ(area, expected[i]) << i;
  }
}

TEST(DerivePieceArea, PiecesOutsideOrOnlyTouchingGiveNothing) {
  const PieceArea piece{256, 0, 256, 256};
  DerivedArea area{};
  // Right and bottom edges are exclusive: columns 0 to 255 do not reach a piece starting at 256.
  // One column more does, and gives a part one pixel wide.
  EXPECT_EQ(DerivePieceArea(piece, 0, 0, 256, 100, &area), 0);    // ends at the piece's left
  EXPECT_EQ(DerivePieceArea(piece, 300, 256, 50, 50, &area), 0);  // starts at its bottom
  EXPECT_EQ(DerivePieceArea(piece, 0, 0, 257, 1, &area), 1);
  EXPECT_EQ(area.width, 1);
  EXPECT_EQ(area.destX, 256);
}

TEST(BuildPieceVertices, CornersInGraphAndTexture) {
  GraphVertex v[4];
  // The piece stands at 256, 32, is 44 x 156 in size and starts at 16, 64 in a 64 x 256 texture.
  // So u runs from 16/64 to (16 + 44)/64 and v from 64/256 to (64 + 156)/256, with no half-pixel
  // shift.
  BuildPieceVertices(256, 32, 44, 156, 16, 64, 64, 256, v);
  const float expected[4][4] = {// x, y, u, v
                                {256, 32, 0.25f, 0.25f},
                                {300, 32, 60.0f / 64, 0.25f},
                                {256, 188, 0.25f, 220.0f / 256},
                                {300, 188, 60.0f / 64, 220.0f / 256}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].x, expected[i][0]);
    EXPECT_EQ(v[i].y, expected[i][1]);
    EXPECT_EQ(v[i].z, 0.0f);
    EXPECT_EQ(v[i].rhw, 1.0f);
    EXPECT_EQ(v[i].diffuse, 0xFFFFFFFFu);
    // Texture coordinates come from divisions, so they get a small rounding tolerance. The
    // positions are whole numbers that a float holds exactly.
    EXPECT_FLOAT_EQ(v[i].u, expected[i][2]);
    EXPECT_FLOAT_EQ(v[i].v, expected[i][3]);
  }
}

TEST(PieceSideFlags, UpperLeftOfTheDiagonalWithCornersOnIt) {
  struct Case {
    int graphWidth, graphHeight;
    int destX, destY, width, height;
    std::uint8_t flags[4];
  };
  // The diagonal runs from the graph's top-right to its bottom-left corner, and a vertex on it or
  // above it gets 1. For 200 x 100 the line passes through 100, 50, so that corner gets 1. For 3 x
  // 7 it stands at about 4.67 where x is 1, so y 4 gets 1 and y 5 gets 0.
  const Case cases[] = {
      {200, 100, 0, 0, 200, 100, {1, 1, 1, 0}},  // the whole graph: only bottom-right is below
      {200, 100, 0, 0, 100, 50, {1, 1, 1, 1}},   // its bottom-right lies on the line
      {200, 100, 100, 50, 100, 50, {1, 0, 0, 0}},
      {3, 7, 0, 0, 3, 7, {1, 1, 1, 0}},  // a ratio without an exact float: corners still on it
      {3, 7, 0, 0, 1, 5, {1, 1, 1, 0}},  // (1, 5) lies below 7 - 7/3
      {3, 7, 0, 0, 1, 4, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    GraphVertex v[4];
    // The texture offset and size are the same for every row, so only the position and size of the
    // piece vary.
    BuildPieceVertices(c.destX, c.destY, c.width, c.height, 0, 0, 256, 256, v);
    std::uint8_t flags[4];
    PieceSideFlags(v, c.graphWidth, c.graphHeight, flags);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(flags[i], c.flags[i]) << c.graphWidth << "x" << c.graphHeight << " vertex " << i;
  }
}

}  // namespace
