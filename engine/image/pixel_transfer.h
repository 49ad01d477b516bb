// PixelTransfer: the one copier of pixel rectangles between two ColorFormat layouts.
#pragma once
#include <cstdint>

#include "image/color_format.h"
#include "image/pixel_layout.h"

// Right and bottom are excluded.
struct PixelRect {
  int left, top, right, bottom;
};

struct PixelTransferRequest {
  void* destPixels;
  int destPitch;  // bytes from one row to the next; may be negative
  const ColorFormat* destFormat;
  const void* srcPixels;
  int srcPitch;
  const ColorFormat* srcFormat;
  // Separate alpha picture, or null: its red channel becomes the alpha of a destination that has
  // alpha bits when the source has none. It is read at the source rectangle's coordinates.
  const void* alphaPixels;
  int alphaPitch;
  const ColorFormat* alphaFormat;
  int destX, destY;
  PixelRect srcRect;
  int mirror;              // each destination row is written from its right end backwards
  int colorKeyOn;          // pixels of colorKey's colour get their alpha bits cleared, others set
  std::uint32_t colorKey;  // 0xRRGGBB
  int alphaOnly;           // red, green and blue cleared: a pure alpha picture
  int redIsAlpha;          // alpha = the source's red, brought to the alpha width like any channel
};

// Copies request->srcRect of the source to (destX, destY) of the destination, converting between
// the layouts. Returns 0, or -1 (nothing written) for: a null picture or layout; a layout whose
// depth is not 8, 16, 24 or 32 bits or disagrees with its bytes per pixel, or whose channels
// reach past 32 bits; an empty or inverted rectangle; a negative coordinate; an 8-bit
// destination with a source of another depth (unless alphaOnly is set).
//
// The caller guarantees that the rectangle lies inside the source (and the alpha picture), that
// its image at (destX, destY) lies inside the destination, and that the pictures do not overlap.
//
// An 8-bit destination takes the source's bytes (mirrored when asked) unless alphaOnly is set.
// An 8-bit palette source (IsPaletteFormat) that is converted goes through its palette entries;
// so does a palette alpha picture. A colour key is compared with the converted colour before
// alphaOnly clears it.
int PixelTransfer(const PixelTransferRequest* request);

struct GraphImage;

// A transfer of srcRect of the pixels given into the picture at (destX, destY); the caller sets
// what else it needs (an alpha plane, say) before PixelTransfer.
PixelTransferRequest TransferIntoImage(GraphImage* picture, int destX, int destY,
                                       const void* pixels, int pitch, const ColorFormat* format,
                                       const PixelRect& srcRect);

// The same rules with every conversion through the generic per-channel loop: the reference the
// fast paths are checked and measured against.
int PixelTransferGeneric(const PixelTransferRequest* request);

// A conversion loop specialised for one pair of layouts. Each gives exactly the pixels of the
// generic loop; PixelTransfer takes one when the layouts match it and neither a separate alpha
// picture nor a mode word takes part (a colour key may).
struct ConvertJob;
using ConvertLoop = void (*)(const ConvertJob& job);

struct PixelFastPath {
  const char* name;
  PixelLayout src, dest;
  ConvertLoop loop[2];  // not mirrored, mirrored
};

const PixelFastPath* PixelFastPaths(int* count);
const PixelFastPath* FindPixelFastPath(const ColorFormat* src, const ColorFormat* dest);
