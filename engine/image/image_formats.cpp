/*
 * Builds direct-colour layouts by passing ColorFormatFromMasks a depth and the red, green, blue
 * and alpha masks, with alpha 0 where the layout has none.
 */
#include "image/image_formats.h"

void ColorFormatARGB32(ColorFormat* format) {
  ColorFormatFromMasks(format, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
}

void ColorFormatRGB32(ColorFormat* format) {
  ColorFormatFromMasks(format, 32, 0xFF0000, 0xFF00, 0xFF, 0);
}

void ColorFormatX1R5G5B5(ColorFormat* format) {
  ColorFormatFromMasks(format, 16, 0x7C00, 0x3E0, 0x1F, 0);
}

void ColorFormatA1R5G5B5(ColorFormat* format) {
  ColorFormatFromMasks(format, 16, 0x7C00, 0x3E0, 0x1F, 0x8000);
}

void ColorFormatGrey16(ColorFormat* format) {
  ColorFormatFromMasks(format, 16, 0xFF, 0xFF, 0xFF, 0);
}
