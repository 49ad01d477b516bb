// Pixel layouts the tests of colour values and pixel transfer share.
#pragma once
#include <cstdint>

#include "image/color_format.h"

// The format starts zeroed, so a field that ColorFormatFromMasks leaves alone reads as 0.
inline ColorFormat Masks(int depth, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                         std::uint32_t a) {
  ColorFormat f{};
  ColorFormatFromMasks(&f, depth, r, g, b, a);
  return f;
}

inline const ColorFormat kRgb332 = Masks(8, 0xE0, 0x1C, 0x3, 0);
inline const ColorFormat kRgb565 = Masks(16, 0xF800, 0x7E0, 0x1F, 0);
inline const ColorFormat kXrgb1555 = Masks(16, 0x7C00, 0x3E0, 0x1F, 0);
// Has the same colour bits as kXrgb1555; only bit 15 differs, being alpha here and in no mask
// there.
inline const ColorFormat kArgb1555 = Masks(16, 0x7C00, 0x3E0, 0x1F, 0x8000);
inline const ColorFormat kArgb4444 = Masks(16, 0xF00, 0xF0, 0xF, 0xF000);
inline const ColorFormat kXrgb8888 = Masks(32, 0xFF0000, 0xFF00, 0xFF, 0);
inline const ColorFormat kArgb8888 = Masks(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
