// Reading a DirectDraw pixel format into a ColorFormat. Windows builds only.
#pragma once
#ifdef _WIN32
#include <windows.h>
#include <ddraw.h>

#include "image/color_format.h"

// Depth = the low 8 bits of dwRGBBitCount; the red, green, blue and alpha masks are taken as they
// are (a palettised mode has none). Returns 0.
int ColorFormatFromPixelFormat(const DDPIXELFORMAT* pixelFormat, ColorFormat* format);
#endif
