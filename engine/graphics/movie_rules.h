// The movie rules that need no platform: the frame mode a movie opens in, when a drawing takes a
// new frame, and where an overlay goes on the screen. Platform-free.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/pixel_transfer.h"

// How a movie's frames reach the screen.
constexpr int kMovieModeSample = 0;    // the stream sample's own surface, copied into the graph
constexpr int kMovieModeOverlay = 1;   // an overlay surface placed on the screen
constexpr int kMovieModeSystem24 = 2;  // a 24-bit system-memory surface, converted into the graph

// A wish of 1 without an overlay format, and a wish of 2, give 0 on a 32-bit screen and 2 on
// others; 0 stays 0 and 1 with an overlay format stays 1. Other values count as 0.
int ResolveMovieMode(int wish, bool haveOverlayFormat, int screenBitDepth);

// A movie graph drawn again before the next present takes no new frame within this time.
constexpr std::uint32_t kMovieFrameIntervalMs = 18;

// What a drawing of a movie graph finds.
struct MovieUpdateView {
  std::uint64_t presentCount;  // now
  std::uint64_t lastStamp;     // the present count at the last copy
  std::uint32_t nowMs;
  std::uint32_t lastMs;  // the millisecond clock at the last copy
  bool pending;          // an update asked for earlier has not been taken
  bool signalled;        // its event is set
};

enum class MovieUpdateAction {
  kNone,     // nothing to do now
  kCopy,     // the pending update completed: copy its frame
  kRequest,  // ask the sample for the next frame
};

MovieUpdateAction DecideMovieUpdate(const MovieUpdateView& view);

// What the answer to an update request means.
enum class MovieRequestResult {
  kCopy,     // S_OK: the frame is in the sample's surface
  kPending,  // MS_S_PENDING: it comes later, with the event
  kEnd,      // anything else: the stream ended or failed; playing stops
};

constexpr std::int32_t kMovieStatusPending = 0x40001;  // MS_S_PENDING
MovieRequestResult ClassifyMovieRequest(std::int32_t result);

// The file starts with the signature of a picture format the decoders read (PNG, JPEG, BMP, DDS):
// one they refused is a damaged picture, not a movie. DirectShow under Wine hangs on a cut PNG
// and crashes on a cut JPEG, so such a file is not handed to it.
constexpr std::size_t kPictureSignatureBytes = 8;
bool StartsLikePicture(const void* bytes, std::size_t size);

// The overlay's alignment requirements from the driver's caps; 0 where the caps set none.
struct OverlayAlignment {
  std::uint32_t sourceBoundary, sourceSize;
  std::uint32_t destBoundary, destSize;
};

// Where an overlay of a width x height frame goes when drawn at (x, y) of the window's client
// area, scaled by scale: the destination is moved by the client origin on the screen and clipped
// to the screen (0, 0, screenWidth, screenHeight); the source rectangle loses the clipped amounts
// divided by the scale. Then the left edges go down to their boundary alignment (the right edges
// stay) and the widths down to their size alignment, so that both stay inside their surfaces.
// False when nothing of the overlay would be visible.
bool ComputeOverlayRects(double scale, int x, int y, int width, int height, int originX,
                         int originY, int screenWidth, int screenHeight,
                         const OverlayAlignment& alignment, PixelRect* source, PixelRect* dest);
