// JPEG files of 8-bit RGB pictures, written with libjpeg.
#pragma once

#include <cstdint>
#include <vector>

#include "rgb_picture.h"

constexpr int kJpegQuality = 90;

// False when libjpeg fails; *out then holds no whole file.
bool EncodeJpeg(const RgbPicture& picture, std::vector<std::uint8_t>* out);
