// A decoded picture as plain 8-bit red, green, blue, alpha bytes.
#pragma once

#include <vector>

#include "image/graph_image.h"

// Rows top first without padding. Palette and grey layouts are expanded; alpha is 255 where the
// layout has no alpha bits. False when the library's PixelTransfer refuses the layout or the
// result would exceed 1 GB.
bool ExpandToRgba(const GraphImage* image, std::vector<unsigned char>* rgba);
