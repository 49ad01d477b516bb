// The built-in 256-colour palette of 8-bit screens: entry 0 black, entry 255 white, the entries
// in between ordered roughly from dark to light. Platform-free.
#pragma once
#include <array>
#include <cstdint>

struct PaletteColor {
  std::uint8_t red, green, blue;
};

extern const std::array<PaletteColor, 256> kDefaultPalette;
