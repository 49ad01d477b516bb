/*
 * Unpacks a DirectDraw pixel format into a depth and channel masks for ColorFormatFromMasks, whose
 * result is passed back unchanged.
 */
#include "draw2d/color_format_ddraw.h"

int ColorFormatFromPixelFormat(const DDPIXELFORMAT* pixelFormat, ColorFormat* format) {
  return ColorFormatFromMasks(format, static_cast<int>(pixelFormat->dwRGBBitCount & 0xFF),
                              pixelFormat->dwRBitMask, pixelFormat->dwGBitMask,
                              pixelFormat->dwBBitMask, pixelFormat->dwRGBAlphaBitMask);
}
