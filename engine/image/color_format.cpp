/*
 * Fills in pixel layouts and converts between red, green, blue and pixel values. Both directions
 * branch on IsPaletteFormat: palette layouts search or look up the 256 entries, the others go
 * through a PixelLayout whose channels ChannelOf caps before use. PackColor builds on
 * MakeColorInFormat and only adds alpha. SplitColor and MakeColorBody work on the shared
 * g_screenColorFormat, so their results depend on what it holds at the time of the call.
 */
#include "image/color_format.h"

#include "image/pixel_layout.h"

ColorFormat g_screenColorFormat;

namespace {

// A hand-filled record may carry any widths and shifts; keep the arithmetic inside 32 bits.
struct Channel {
  std::uint32_t mask;
  int shift;
  int bits;
};

Channel ChannelOf(const PixelLayout& layout, int c) {
  return {layout.mask[c], layout.shift[c] > 31 ? 31 : layout.shift[c],
          layout.bits[c] > 32 ? 32 : layout.bits[c]};
}

std::uint32_t Place(std::uint32_t value, const Channel& channel) {
  // Shifted as 64 bits and cut back to 32, so bits pushed past the top are dropped.
  return static_cast<std::uint32_t>(std::uint64_t{value} << channel.shift);
}

// With depth 8 the masks describe a palette entry, not the pixel; as they reach above 0xFF,
// IsPaletteFormat can tell such a layout from direct colour. The caller gives spare because a
// palette layout's covers the entry's fourth byte, which a 24-bit pixel does not have.
void SetRgb888(ColorFormat* format, int depth, std::uint32_t spare) {
  format->ColorBitDepth = static_cast<std::uint16_t>(depth);
  format->BytesPerPixel = static_cast<std::uint16_t>(depth / 8);
  format->RedBits = format->GreenBits = format->BlueBits = 8;
  format->AlphaBits = 0;
  format->RedShift = 16;
  format->GreenShift = 8;
  format->BlueShift = 0;
  format->AlphaShift = 0;
  format->RedBitMask = 0xFF0000;
  format->GreenBitMask = 0xFF00;
  format->BlueBitMask = 0xFF;
  format->AlphaBitMask = 0;
  format->SpareBitMask = spare;
}

std::uint32_t NearestPaletteEntry(const ColorFormat* format, int red, int green, int blue) {
  red &= 0xFF;
  green &= 0xFF;
  blue &= 0xFF;
  std::uint32_t best = 0;
  int bestDistance = 0x7FFFFFFF;
  for (int i = 0; i < 256; ++i) {
    int r, g, b;
    PaletteEntryColor(format, i, &r, &g, &b);
    const int distance =
        (r - red) * (r - red) + (g - green) * (g - green) + (b - blue) * (b - blue);
    // Strict, so a later entry at the same distance does not replace an earlier one. The largest
    // possible distance, 3 * 255 * 255 = 195075, is below the starting value, so entry 0 is always
    // taken first.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint32_t>(i);
    }
  }
  return best;
}

}  // namespace

void ColorFormatPalette8(ColorFormat* format) { SetRgb888(format, 8, 0xFF000000u); }

void ColorFormatGrey8(ColorFormat* format) {
  SetRgb888(format, 8, 0xFF000000u);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    format->PaletteEntries[i][0] = format->PaletteEntries[i][1] = format->PaletteEntries[i][2] = v;
    format->PaletteEntries[i][3] = 0;
  }
}

void ColorFormatRGB24(ColorFormat* format) { SetRgb888(format, 24, 0); }

int ColorFormatFromMasks(ColorFormat* format, int bitDepth, std::uint32_t redMask,
                         std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask) {
  const PixelLayout layout = MakePixelLayout(bitDepth, redMask, greenMask, blueMask, alphaMask);
  format->ColorBitDepth = static_cast<std::uint16_t>(bitDepth);
  format->BytesPerPixel = static_cast<std::uint16_t>(bitDepth / 8);
  format->RedBitMask = redMask;
  format->GreenBitMask = greenMask;
  format->BlueBitMask = blueMask;
  format->AlphaBitMask = alphaMask;
  format->RedShift = static_cast<std::uint8_t>(layout.shift[kRed]);
  format->GreenShift = static_cast<std::uint8_t>(layout.shift[kGreen]);
  format->BlueShift = static_cast<std::uint8_t>(layout.shift[kBlue]);
  format->AlphaShift = static_cast<std::uint8_t>(layout.shift[kAlpha]);
  format->RedBits = static_cast<std::uint8_t>(layout.bits[kRed]);
  format->GreenBits = static_cast<std::uint8_t>(layout.bits[kGreen]);
  format->BlueBits = static_cast<std::uint8_t>(layout.bits[kBlue]);
  format->AlphaBits = static_cast<std::uint8_t>(layout.bits[kAlpha]);
  // Comes last, because it works from the depth, masks and widths stored above.
  ComputeSpareBitMask(format);
  return 0;
}

std::uint32_t ComputeSpareBitMask(ColorFormat* format) {
  const PixelLayout layout = LayoutOf(format);
  format->SpareBitMask = SpareMask(format->ColorBitDepth, layout.mask, layout.bits);
  return format->SpareBitMask;
}

// The palette is not compared, so two palette pictures with different colours count as the same
// format.
bool SameColorFormat(const ColorFormat* a, const ColorFormat* b) {
  return a->ColorBitDepth == b->ColorBitDepth && a->RedBitMask == b->RedBitMask &&
         a->GreenBitMask == b->GreenBitMask && a->BlueBitMask == b->BlueBitMask &&
         a->AlphaBitMask == b->AlphaBitMask;
}

bool IsPaletteFormat(const ColorFormat* format) {
  const std::uint32_t masks =
      format->RedBitMask | format->GreenBitMask | format->BlueBitMask | format->AlphaBitMask;
  // A 3:3:2 layout has masks 0xE0, 0x1C and 0x03, which join to 0xFF and mean direct colour; those
  // of ColorFormatPalette8 join to 0xFFFFFF and mean a palette.
  return format->ColorBitDepth == 8 && (masks == 0 || masks > 0xFFu);
}

void PaletteEntryColor(const ColorFormat* format, int index, int* red, int* green, int* blue) {
  const PixelLayout layout = PaletteEntryLayout(format);
  const std::uint32_t entry = PaletteEntryValue(format, index);
  int* out[3] = {red, green, blue};
  for (int c = kRed; c <= kBlue; ++c) {
    const Channel ch = ChannelOf(layout, c);
    *out[c] = static_cast<int>(
        ConvertChannel(ExtractChannel(entry, ch.mask, ch.shift, ch.bits), ch.bits, 8));
  }
}

std::uint32_t MakeColorInFormat(const ColorFormat* format, int red, int green, int blue) {
  if (IsPaletteFormat(format)) return NearestPaletteEntry(format, red, green, blue);
  const PixelLayout layout = LayoutOf(format);
  const int components[3] = {red, green, blue};
  std::uint32_t color = 0;
  for (int c = kRed; c <= kBlue; ++c) {
    const Channel ch = ChannelOf(layout, c);
    // In 5:6:5, (200, 100, 50) becomes 25, 25 and 6, placed at bits 11, 5 and 0: 0xCB26.
    color |= Place(ComponentToChannel(components[c], ch.bits), ch);
  }
  return color | format->SpareBitMask;
}

std::uint32_t PackColor(const ColorFormat* format, int red, int green, int blue, int alpha) {
  std::uint32_t color = MakeColorInFormat(format, red, green, blue);
  // Alpha bits would corrupt an index, so palette layouts keep MakeColorInFormat's result as it
  // is.
  if (format->AlphaBits != 0 && !IsPaletteFormat(format)) {
    const Channel ch = ChannelOf(LayoutOf(format), kAlpha);
    color |= Place(ComponentToChannel(alpha, ch.bits), ch);
  }
  return color;
}

int SplitColorInFormat(const ColorFormat* format, std::uint32_t color, int* red, int* green,
                       int* blue) {
  if (IsPaletteFormat(format)) {
    // The table ends at entry 255; a larger value is refused before any output is written.
    if (color > 255) return -1;
    PaletteEntryColor(format, static_cast<int>(color), red, green, blue);
    return 0;
  }
  const PixelLayout layout = LayoutOf(format);
  int* out[3] = {red, green, blue};
  for (int c = kRed; c <= kBlue; ++c) {
    const Channel ch = ChannelOf(layout, c);
    // Scaled by the channel's full value, so in 5 bits 31 gives 255 and 16 gives 131, rounded
    // down. A channel without bits gives 0 and skips the division.
    const std::uint64_t v = ExtractChannel(color, ch.mask, ch.shift, ch.bits);
    *out[c] = ch.bits == 0 ? 0 : static_cast<int>(v * 255 / LowBits(ch.bits));
  }
  return 0;
}

int SplitColor(std::uint32_t color, int* red, int* green, int* blue) {
  return SplitColorInFormat(&g_screenColorFormat, color, red, green, blue);
}

// The public MakeColor: a colour value of the screen's layout.
unsigned int MakeColorBody(int red, int green, int blue) {
  return MakeColorInFormat(&g_screenColorFormat, red, green, blue);
}
