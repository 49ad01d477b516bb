/*
 * Refuses every conversion with -1 and leaves the image untouched.
 */
#include "image/bmp_gdi.h"

int ConvertBmpThroughGdi(const BmpInfoHeader*, const void*, std::size_t, GraphImage*) { return -1; }
