// The blitters' tables and per-format values: the product table, the screen layout family, the
// guard-bit constants and the exact brightening of box and line colours.
#include <cstdint>

#include "draw2d/blitter.h"

std::uint32_t g_productTable[256][256];

void BuildProductTable() {
  for (std::uint32_t a = 0; a < 256; ++a)
    for (std::uint32_t k = 0; k < 256; ++k) g_productTable[a][k] = (a * k) >> 8;
}

int ScreenFormatIndexOf(const ColorFormat* format) {
  struct Family {
    std::uint32_t red, green, blue;
  };
  constexpr Family kFamilies[] = {
      {0xF800, 0x07E0, 0x001F},    // kScreenFormat565
      {0x7C00, 0x03E0, 0x001F},    // kScreenFormat555
      {0xFF0000, 0xFF00, 0x00FF},  // kScreenFormat888
  };
  for (int i = 0; i < 3; ++i) {
    const Family& f = kFamilies[i];
    if (format->RedBitMask == f.red && format->GreenBitMask == f.green &&
        format->BlueBitMask == f.blue)
      return i;
  }
  return kScreenFormatOther;
}

void ComputeBlitFormat(const ColorFormat* format, BlitFormat* out) {
  // From the masks alone, so that shifts and widths always agree with them.
  out->layout = MakePixelLayout(format->ColorBitDepth, format->RedBitMask, format->GreenBitMask,
                                format->BlueBitMask, format->AlphaBitMask);
  out->bitDepth = format->ColorBitDepth;
  out->formatIndex = ScreenFormatIndexOf(format);
  out->guardBits = 0;
  out->lowBits = 0;
  std::uint32_t channels = 0;
  for (int c = kRed; c <= kBlue; ++c) {
    const int shift = out->layout.shift[c];
    const int bits = out->layout.bits[c];
    out->channelMax[c] = LowBits(bits);
    channels |= out->layout.mask[c];
    if (bits == 0) continue;
    // A channel that ends at bit 31 has its guard bit outside the word.
    out->guardBits |= static_cast<std::uint32_t>(std::uint64_t{1} << (shift + bits));
    out->lowBits |= std::uint32_t{1} << shift;
  }
  out->sumMask = channels & ~out->guardBits;
  // An 8-bit pixel is a palette index (its masks describe palette entries): the key is compared
  // on the whole byte.
  out->colorMask = out->bitDepth == 8 ? 0xFFu : channels;
}

std::uint32_t BrightenColor(const ColorFormat* format, std::uint32_t color,
                            std::uint32_t brightness) {
  // White leaves the colour as given, spare bits and palette index included.
  if ((brightness & 0xFFFFFF) == 0xFFFFFF) return color;
  int rgb[3];
  if (SplitColorInFormat(format, color, &rgb[0], &rgb[1], &rgb[2]) != 0) return color;
  for (int c = 0; c < 3; ++c) {
    const int b = static_cast<int>((brightness >> (16 - 8 * c)) & 0xFF);
    rgb[c] = rgb[c] * b / 255;
  }
  return MakeColorInFormat(format, rgb[0], rgb[1], rgb[2]);
}
