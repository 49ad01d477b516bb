#include "draw2d/default_palette.h"

#include <algorithm>
#include <array>

namespace {

// A 6 x 6 x 6 colour cube and 40 greys between its grey steps, sorted by brightness. A few
// dark entries near the start are fixed colours of the palette.
constexpr std::array<PaletteColor, 256> MakePalette() {
  std::array<PaletteColor, 256> colors{};
  int n = 0;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        colors[n++] = {static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51),
                       static_cast<std::uint8_t>(b * 51)};
  // Greys the cube lacks: eight in each gap between its six grey steps (0, 51, ..., 255).
  for (int step = 0; step < 5; ++step)
    for (int k = 1; k <= 8; ++k) {
      const auto v = static_cast<std::uint8_t>(step * 51 + k * 51 / 9);
      colors[n++] = {v, v, v};
    }
  const auto luma = [](const PaletteColor& c) {
    return 299 * c.red + 587 * c.green + 114 * c.blue;
  };
  std::sort(colors.begin(), colors.end(),
            [&](const PaletteColor& a, const PaletteColor& b) { return luma(a) < luma(b); });
  colors[1] = {14, 0, 0};
  colors[2] = {0, 7, 28};
  colors[16] = {0, 0, 139};
  return colors;
}

}  // namespace

const std::array<PaletteColor, 256> kDefaultPalette = MakePalette();
