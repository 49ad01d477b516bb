/*
 * Turns plain numbers and flags into movie decisions, keeping no state between calls. At opening,
 * the wished frame mode is settled from the overlay format and the screen depth. For a drawing,
 * one function picks between waiting, copying and requesting, and another sorts the answer to a
 * request into copy, pending or end. Overlay placement clips to the screen first, maps the cut
 * back into the frame and aligns last.
 */
#include "graphics/movie_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int ResolveMovieMode(int wish, bool haveOverlayFormat, int screenBitDepth) {
  if (wish == kMovieModeOverlay && haveOverlayFormat) return kMovieModeOverlay;
  if (wish == kMovieModeOverlay || wish == kMovieModeSystem24)
    return screenBitDepth == 32 ? kMovieModeSample : kMovieModeSystem24;
  return kMovieModeSample;
}

MovieUpdateAction DecideMovieUpdate(const MovieUpdateView& view) {
  // Both must hold to skip: a new present lifts the time limit at once. The unsigned difference
  // survives a clock wrap: last 0xFFFFFFF8 and now 4 give 12 ms, still under 18.
  if (view.presentCount == view.lastStamp &&
      static_cast<std::uint32_t>(view.nowMs - view.lastMs) < kMovieFrameIntervalMs)
    return MovieUpdateAction::kNone;
  // While an update is out and its event unset, no second one is requested.
  if (view.pending) return view.signalled ? MovieUpdateAction::kCopy : MovieUpdateAction::kNone;
  return MovieUpdateAction::kRequest;
}

MovieRequestResult ClassifyMovieRequest(std::int32_t result) {
  // Exact values are compared because success codes other than these two, such as end of stream,
  // must also stop the playing.
  if (result == 0) return MovieRequestResult::kCopy;
  if (result == kMovieStatusPending) return MovieRequestResult::kPending;
  return MovieRequestResult::kEnd;
}

bool StartsLikePicture(const void* bytes, std::size_t size) {
  static constexpr struct {
    unsigned char bytes[kPictureSignatureBytes];
    std::size_t size;
  } kSignatures[] = {
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 8},
      {{0xFF, 0xD8, 0xFF}, 3},
      {{'B', 'M'}, 2},
      {{'D', 'D', 'S', ' '}, 4},
  };
  if (!bytes) return false;
  for (const auto& signature : kSignatures)
    if (size >= signature.size && std::memcmp(bytes, signature.bytes, signature.size) == 0)
      return true;
  return false;
}

namespace {

// The left edge down to the boundary (the right edge stays), then the width down to the size.
void AlignSpan(int* left, int* right, std::uint32_t boundary, std::uint32_t size) {
  // With boundary 8 and size 4, the span 13..50 becomes 8..50, then 8..48. The remainder rounds
  // down only for a left edge of 0 or more, which the clipping guarantees; 0 or 1 means no
  // constraint and avoids a division by zero.
  if (boundary > 1) *left -= *left % static_cast<int>(boundary);
  if (size > 1) *right = *left + (*right - *left) / static_cast<int>(size) * static_cast<int>(size);
}

}  // namespace

bool ComputeOverlayRects(double scale, int x, int y, int width, int height, int originX,
                         int originY, int screenWidth, int screenHeight,
                         const OverlayAlignment& alignment, PixelRect* source, PixelRect* dest) {
  // Written as a negation so that a NaN scale is refused too.
  if (!(scale > 0.0) || width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0)
    return false;
  // In 64 bits, so that no placement overflows.
  const std::int64_t left = static_cast<std::int64_t>(x) + originX;
  const std::int64_t top = static_cast<std::int64_t>(y) + originY;
  const double scaledWidth = std::floor(scale * width);
  const double scaledHeight = std::floor(scale * height);
  if (scaledWidth < 1.0 || scaledHeight < 1.0 || scaledWidth > 1e9 || scaledHeight > 1e9)
    return false;
  const std::int64_t right = left + static_cast<std::int64_t>(scaledWidth);
  const std::int64_t bottom = top + static_cast<std::int64_t>(scaledHeight);
  const std::int64_t clippedLeft = std::max<std::int64_t>(left, 0);
  const std::int64_t clippedTop = std::max<std::int64_t>(top, 0);
  const std::int64_t clippedRight = std::min<std::int64_t>(right, screenWidth);
  const std::int64_t clippedBottom = std::min<std::int64_t>(bottom, screenHeight);
  if (clippedLeft >= clippedRight || clippedTop >= clippedBottom) return false;

  // At scale 2, a 320 wide frame at x -100 covers -100..540; the 100 pixels cut on the left take
  // 50 off the source, leaving 50..320.
  PixelRect from{0, 0, width, height};
  from.left += static_cast<int>(static_cast<double>(clippedLeft - left) / scale);
  from.top += static_cast<int>(static_cast<double>(clippedTop - top) / scale);
  from.right -= static_cast<int>(static_cast<double>(right - clippedRight) / scale);
  from.bottom -= static_cast<int>(static_cast<double>(bottom - clippedBottom) / scale);
  PixelRect to{static_cast<int>(clippedLeft), static_cast<int>(clippedTop),
               static_cast<int>(clippedRight), static_cast<int>(clippedBottom)};
  AlignSpan(&from.left, &from.right, alignment.sourceBoundary, alignment.sourceSize);
  AlignSpan(&to.left, &to.right, alignment.destBoundary, alignment.destSize);
  // Alignment can empty a strip that survived the clipping: 3 pixels with size 4 become 0. The
  // outputs are written only after this test.
  if (from.left >= from.right || from.top >= from.bottom || to.left >= to.right ||
      to.top >= to.bottom)
    return false;
  *source = from;
  *dest = to;
  return true;
}
