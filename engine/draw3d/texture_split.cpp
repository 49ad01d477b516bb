#include "draw3d/texture_split.h"

#include <algorithm>

int DivideTextureLength(int length, int* lengths, int uncapped, int minTextureSize,
                        int maxTextureSize, int screenWidth) {
  if (length <= 0) return -1;
  // Pieces start at 32 pixels a side, unless the device cannot make textures that large.
  const int lo = std::min(std::max(minTextureSize, 32), maxTextureSize);
  if (length <= lo) {
    int k = lo;
    while (k > minTextureSize && k / 2 >= length) k /= 2;
    lengths[0] = k;
    return 1;
  }

  int top = maxTextureSize;
  if (!uncapped) {
    const int cover = std::min(screenWidth, maxTextureSize);
    top = 8;
    while (top < cover) top *= 2;
    top = std::max(top, lo);
  }
  int k = top;
  while (k > lo && k > length) k /= 2;
  if (uncapped && 2 * k <= top) {
    lengths[0] = k < length ? 2 * k : k;
    return 1;
  }

  // One entry more than a graph may hold, so that a last merge can bring it back in.
  int entries[kGraphPiecesMax + 1];
  int count = 0;
  int left = length;
  for (;;) {
    if (count == kGraphPiecesMax + 1) return -1;
    entries[count++] = k;
    left -= k;
    if (left <= 0) break;
    // A remainder above three quarters of the piece doubles the piece instead.
    if (left > 3 * k / 4 && k < top) {
      entries[count - 1] = 2 * k;
      break;
    }
    while (left < k && k > lo) k /= 2;
  }
  // Two equal trailing pieces become one, unless that one would pass the largest side allowed.
  if (count > 1 && entries[count - 1] == entries[count - 2] && 2 * entries[count - 1] <= top) {
    entries[count - 2] *= 2;
    --count;
  }
  if (count > kGraphPiecesMax) return -1;
  std::copy(entries, entries + count, lengths);
  return count;
}

namespace {

int AddCell(TextureCell* cells, int* count, int graphWidth, int graphHeight, int x, int y,
            int textureWidth, int textureHeight) {
  if (x >= graphWidth || y >= graphHeight) return 0;
  if (*count == kGraphPiecesMax) return -1;
  cells[(*count)++] = TextureCell{x,
                                  y,
                                  textureWidth,
                                  textureHeight,
                                  std::min(textureWidth, graphWidth - x),
                                  std::min(textureHeight, graphHeight - y)};
  return 0;
}

}  // namespace

int SplitGraphIntoCells(int graphWidth, int graphHeight, const int* widths, int widthCount,
                        const int* heights, int heightCount, int squareOnly, TextureCell* cells) {
  int count = 0;
  int y = 0;
  for (int row = 0; row < heightCount; ++row) {
    const int h = heights[row];
    int x = 0;
    for (int column = 0; column < widthCount; ++column) {
      const int w = widths[column];
      // A square-only device gets squares of the shorter side, laid along the longer one.
      const int side = squareOnly ? std::min(w, h) : 0;
      const int across = squareOnly ? w / side : 1;
      const int down = squareOnly ? h / side : 1;
      for (int i = 0; i < down; ++i)
        for (int j = 0; j < across; ++j) {
          const int cellWidth = squareOnly ? side : w;
          const int cellHeight = squareOnly ? side : h;
          if (AddCell(cells, &count, graphWidth, graphHeight, x + j * cellWidth, y + i * cellHeight,
                      cellWidth, cellHeight) == -1)
            return -1;
        }
      x += w;
    }
    y += h;
  }
  return count;
}

int DerivePieceArea(const PieceArea& source, int x, int y, int width, int height,
                    DerivedArea* out) {
  const int left = std::max(x, source.destX);
  const int top = std::max(y, source.destY);
  const int right = std::min(x + width, source.destX + source.width);
  const int bottom = std::min(y + height, source.destY + source.height);
  if (right <= left || bottom <= top) return 0;
  *out = DerivedArea{left - x,          top - y, right - left, bottom - top, left - source.destX,
                     top - source.destY};
  return 1;
}

void BuildPieceVertices(int destX, int destY, int width, int height, int texX, int texY,
                        int textureWidth, int textureHeight, GraphVertex vertices[4]) {
  const float xs[2] = {static_cast<float>(destX), static_cast<float>(destX + width)};
  const float ys[2] = {static_cast<float>(destY), static_cast<float>(destY + height)};
  const float us[2] = {static_cast<float>(texX) / static_cast<float>(textureWidth),
                       static_cast<float>(texX + width) / static_cast<float>(textureWidth)};
  const float vs[2] = {static_cast<float>(texY) / static_cast<float>(textureHeight),
                       static_cast<float>(texY + height) / static_cast<float>(textureHeight)};
  for (int i = 0; i < 4; ++i) {
    const int column = i & 1;
    const int row = i >> 1;
    vertices[i] = GraphVertex{xs[column], ys[row], 0.0f, 1.0f, 0xFFFFFFFFu, us[column], vs[row]};
  }
}

void PieceSideFlags(const GraphVertex vertices[4], int graphWidth, int graphHeight,
                    std::uint8_t flags[4]) {
  // height - (height / width) * x >= y, multiplied through by the width so that the corners on
  // the line itself compare exactly.
  const double w = graphWidth;
  const double h = graphHeight;
  for (int i = 0; i < 4; ++i) flags[i] = h * w - h * vertices[i].x >= vertices[i].y * w ? 1 : 0;
}
