// The direct-colour layouts the decoders produce besides the three standard ones of
// color_format.h. Each fills every field but the palette, which is left untouched.
#pragma once

#include "image/color_format.h"

// Blue, green, red, alpha in memory; alpha 0xFF000000.
void ColorFormatARGB32(ColorFormat* format);
// As ARGB 32 with the top byte spare.
void ColorFormatRGB32(ColorFormat* format);
// Red 0x7C00, green 0x3E0, blue 0x1F; bit 15 spare.
void ColorFormatX1R5G5B5(ColorFormat* format);
// As X1R5G5B5 with bit 15 the alpha.
void ColorFormatA1R5G5B5(ColorFormat* format);
// Red, green and blue all read the low byte; the high byte (a grey picture's alpha) is spare.
void ColorFormatGrey16(ColorFormat* format);
