// A 5 x 7 capital letter font for the words on the background picture.
#pragma once

#include <cstdint>

#include "rgb_picture.h"

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = 6;  // width plus one column of space

// Draws text with its top left corner at (x, y), every font pixel a scale x scale square.
// Letters the font lacks are drawn as spaces.
void DrawPixelText(RgbPicture* picture, int x, int y, int scale, const char* text,
                   const std::uint8_t colour[3]);

// Width in pixels of the text at the scale, without the space after the last letter.
int PixelTextWidth(const char* text, int scale);
