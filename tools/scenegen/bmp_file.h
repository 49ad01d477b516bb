// 24-bit Windows bitmap files: BITMAPFILEHEADER, BITMAPINFOHEADER, rows bottom first, each padded
// to a multiple of 4 bytes, pixels blue, green, red.
#pragma once

#include <cstdint>
#include <vector>

#include "rgb_picture.h"

std::vector<std::uint8_t> EncodeBmp24(const RgbPicture& picture);
