// The BMP forms the decoder does not read itself (1, 16 and 32 bits per pixel, run-length
// compression) are converted to 24 bits by the platform's GDI. The host build has no GDI: there
// the conversion refuses.
#pragma once
#include <cstddef>

#include "image/graph_image.h"

// info: the file's BITMAPINFOHEADER followed by its colour table or bit-field masks.
// bits, bitsSize: the pixel data as read from the file. On success the image holds a new
// ColorFormatRGB24 block, top row first, pitch = width * 3 rounded up to 4.
int ConvertBmpThroughGdi(const BmpInfoHeader* info, const void* bits, std::size_t bitsSize,
                         GraphImage* image);

#ifdef _WIN32
#include <windows.h>

// A top-down 24-bit DIB section of the header's size with the pixels copied in; null on failure.
HBITMAP CreateDibFromBmp(const BmpInfoHeader* header, const void* pixels);
#endif
