// PNG files of 8-bit RGB pictures, written with libpng.
#pragma once

#include <cstdint>
#include <vector>

#include "rgb_picture.h"

// False when libpng fails; *out then holds no whole file.
bool EncodePng(const RgbPicture& picture, std::vector<std::uint8_t>* out);
