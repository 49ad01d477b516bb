// Pixels read back and saved: one pixel of a graph or a screen, and a whole graph or screen as a
// PNG or BMP file. Windows builds only; runs under the library lock.
#pragma once

#include "image/graph_image.h"

// The picture of a graph, SCREEN_BACK or SCREEN_FRONT in 32-bit blue, green, red, alpha
// (ColorFormatARGB32), alpha 255 where there is none; the caller frees it (FreeGraphImage). 0, or
// -1 for a handle of no graph or pixels that cannot be read.
int ReadGraphPicture(int graph, GraphImage* picture);

// The bodies of the public ReadPixel and SaveGraphToFile.
int ReadPixelBody(int graph, int x, int y, int* red, int* green, int* blue, int* alpha);
int SaveGraphToFileBody(int graph, const char* fileName);
