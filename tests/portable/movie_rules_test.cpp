/*
 * Pins down the decisions behind movie playback with tables of inputs and expected answers: which
 * mode a wish resolves to, whether a frame is requested, copied or left alone, how a request's
 * result code is read, whether leading bytes look like a picture, and where an overlay lands on
 * the screen. The functions under test take plain values, with the clock and the event state among
 * them, so no window, movie or real waiting is involved. The tests share no state and can run in
 * any order.
 */
#include "graphics/movie_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Wish 1 needs an overlay; without one it falls back to 2 at 8 and 16 bits and to 0 at 32. Wish 2
// holds at 16 and 24 bits but gives 0 at 32 even when an overlay is available. Values outside the
// known wishes, such as 7 and -1, give 0.
TEST(MovieMode, WishesResolveByOverlayFormatAndScreenDepth) {
  struct Case {
    int wish;
    bool overlay;
    int depth;
    int expected;
  };
  const Case cases[] = {
      {0, false, 16, 0}, {0, true, 32, 0},  {0, false, 8, 0},  {1, true, 16, 1}, {1, true, 32, 1},
      {1, false, 32, 0}, {1, false, 16, 2}, {1, false, 8, 2},  {2, true, 32, 0}, {2, true, 16, 2},
      {2, false, 24, 2}, {7, false, 16, 0}, {-1, true, 32, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveMovieMode(c.wish, c.overlay, c.depth), c.expected)
        << c.wish << " " << c.overlay << " " << c.depth;
}

TEST(MovieUpdate, OneCopyPerPresentWithinEighteenMilliseconds) {
  using A = MovieUpdateAction;
  struct Case {
    // Filled by position: presentCount, lastStamp, nowMs, lastMs, pending, signalled. In unsigned
    // 32-bit arithmetic the two wrap rows are 4 - 0xFFFFFFFA = 10 ms and 20 - 0xFFFFFFFA = 26 ms,
    // so a signed or widened difference would break them.
    MovieUpdateView view;
    A expected;
  };
  const Case cases[] = {
      // Drawn again before the next present: nothing within 18 ms, a new frame from then on.
      {{5, 5, 1017, 1000, false, false}, A::kNone},
      {{5, 5, 1018, 1000, false, false}, A::kRequest},
      // A present came in between: a new frame at once.
      {{6, 5, 1001, 1000, false, false}, A::kRequest},
      // An update asked for earlier is copied once its event is set, and waited for until then.
      {{6, 5, 1001, 1000, true, false}, A::kNone},
      {{6, 5, 1001, 1000, true, true}, A::kCopy},
      {{5, 5, 1010, 1000, true, true}, A::kNone},  // the 18 ms rule comes first
      // The millisecond clock wraps: 10 ms across the wrap is still within the 18.
      {{5, 5, 4, 0xFFFFFFFAu, false, false}, A::kNone},
      {{5, 5, 20, 0xFFFFFFFAu, false, false}, A::kRequest},
      // The first drawing of a new movie: nothing copied yet.
      {{0, 0, 50, 0, false, false}, A::kRequest},
  };
  for (const Case& c : cases) {
    const MovieUpdateView& v = c.view;
    EXPECT_EQ(DecideMovieUpdate(v), c.expected)
        << v.presentCount << " " << v.lastStamp << " " << v.nowMs << " " << v.lastMs << " "
        << v.pending << " " << v.signalled;
  }
}

// 0x40001 and 0x40003 are both positive, so a sign test alone could not tell waiting from the end;
// the exact codes matter. A negative failure code ends the movie just as the end of the stream
// does.
TEST(MovieUpdate, RequestResultsCopyWaitOrEnd) {
  EXPECT_EQ(ClassifyMovieRequest(0), MovieRequestResult::kCopy);
  EXPECT_EQ(ClassifyMovieRequest(0x40001), MovieRequestResult::kPending);
  EXPECT_EQ(ClassifyMovieRequest(0x40003), MovieRequestResult::kEnd);  // MS_S_ENDOFSTREAM
  EXPECT_EQ(ClassifyMovieRequest(static_cast<std::int32_t>(0x80004005u)), MovieRequestResult::kEnd);
}

TEST(MovieFiles, DamagedPicturesAreToldFromMoviesByTheirSignature) {
  struct Case {
    // A std::string built with an explicit length keeps zero bytes; without the 4, the MPEG head
    // would be an empty string.
    std::string head;
    bool picture;
  };
  const Case cases[] = {
      {std::string("\x89PNG\r\n\x1A\n", 8), true},
      {std::string("\x89PNG\r\n", 6), false},  // too short to tell
      {"\xFF\xD8\xFF\xE0", true},
      {"\xFF\xD8", false},
      {"BM6\x01", true},
      {"DDS |", true},
      {"RIFF\x10\x00\x00\x00AVI ", false},
      {std::string("\x00\x00\x01\xBA", 4), false},  // MPEG program stream
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartsLikePicture(c.head.data(), c.head.size()), c.picture) << c.head;
  // A null pointer is answered with false even when the length claims 8 bytes.
  EXPECT_FALSE(StartsLikePicture(nullptr, 8));
}

bool SameRect(const PixelRect& a, const PixelRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(MovieOverlay, RectanglesAreClippedScaledAndAligned) {
  // A zero leaves that edge or width unrounded.
  constexpr OverlayAlignment kNone{0, 0, 0, 0};
  struct Case {
    const char* what;
    double scale;
    int x, y, width, height, originX, originY, screenWidth, screenHeight;
    // In order: source left boundary, source width step, destination left boundary, destination
    // width step. With {4, 8, 0, 0}, a source left of 5 goes down to 4 and a width of 59 to 56,
    // giving 4 to 60.
    OverlayAlignment alignment;
    bool visible;
    // Source is in picture pixels and dest in screen pixels. Right and bottom are exclusive, so
    // {10, 4, 64, 48} is 54 by 44.
    PixelRect source, dest;
  };
  // clang-format off
  const Case cases[] = {
      {"inside", 1.0, 10, 20, 64, 48, 100, 50, 640, 480, kNone, true, {0, 0, 64, 48}, {110, 70, 174, 118}},
      {"doubled", 2.0, 0, 0, 64, 48, 0, 0, 640, 480, kNone, true, {0, 0, 64, 48}, {0, 0, 128, 96}},
      {"past the left and top", 1.0, -10, -4, 64, 48, 0, 0, 640, 480, kNone, true, {10, 4, 64, 48}, {0, 0, 54, 44}},
      {"past the right and bottom", 1.0, 600, 450, 64, 48, 0, 0, 640, 480, kNone, true, {0, 0, 40, 30}, {600, 450, 640, 480}},
      // Doubled: 20 clipped screen pixels are 10 picture pixels.
      {"doubled past the left", 2.0, -20, 0, 64, 48, 0, 0, 640, 480, kNone, true, {10, 0, 64, 48}, {0, 0, 108, 96}},
      {"halved", 0.5, 0, 0, 64, 48, 0, 0, 640, 480, kNone, true, {0, 0, 64, 48}, {0, 0, 32, 24}},
      {"moved by the client origin off the screen", 1.0, 0, 0, 64, 48, 700, 0, 640, 480, kNone, false, {}, {}},
      {"touching the right edge only", 1.0, 640, 0, 64, 48, 0, 0, 640, 480, kNone, false, {}, {}},
      {"scale zero", 0.0, 0, 0, 64, 48, 0, 0, 640, 480, kNone, false, {}, {}},
      {"negative scale", -1.0, 0, 0, 64, 48, 0, 0, 640, 480, kNone, false, {}, {}},
      {"too small to show", 0.01, 0, 0, 64, 48, 0, 0, 640, 480, kNone, false, {}, {}},
      {"empty frame", 1.0, 0, 0, 0, 48, 0, 0, 640, 480, kNone, false, {}, {}},
      // Left edges down to their boundaries, widths down to their sizes.
      {"aligned", 1.0, -3, 0, 64, 48, 13, 0, 640, 480, {4, 8, 8, 16}, true, {0, 0, 64, 48}, {8, 0, 72, 48}},
      {"aligned source cut", 1.0, -5, 0, 64, 48, 0, 0, 640, 480, {4, 8, 0, 0}, true, {4, 0, 60, 48}, {0, 0, 59, 48}},
      {"alignment leaves nothing", 1.0, 0, 0, 6, 4, 0, 0, 640, 480, {0, 8, 0, 0}, false, {}, {}},
      {"placement far out does not overflow", 1.0, 2147483000, 0, 64, 48, 1000, 0, 640, 480, kNone, false, {}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // No expected rectangle holds -1, so an edge left unwritten shows up as a mismatch.
    PixelRect source{-1, -1, -1, -1};
    PixelRect dest{-1, -1, -1, -1};
    const bool visible =
        ComputeOverlayRects(c.scale, c.x, c.y, c.width, c.height, c.originX, c.originY,
                            c.screenWidth, c.screenHeight, c.alignment, &source, &dest);
    EXPECT_EQ(visible, c.visible) << c.what;
    // The rectangles are compared only when something is visible; for hidden overlays their
    // contents are left open.
    if (!visible || !c.visible) continue;
    EXPECT_TRUE(SameRect(source, c.source))
        << c.what << ": source " << source.left << "," << source.top << "," << source.right << ","
        << source.bottom;
    EXPECT_TRUE(SameRect(dest, c.dest)) << c.what << ": dest " << dest.left << "," << dest.top
                                        << "," << dest.right << "," << dest.bottom;
  }
}

}  // namespace
