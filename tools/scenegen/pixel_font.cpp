/*
 * Draws short words from a built-in table of letter shapes. DrawPixelText looks up each letter and
 * paints its marked pixels as squares, leaving the background visible between them. PixelTextWidth
 * uses the same advance per letter, so callers can align or centre text before drawing it.
 */
#include "pixel_font.h"

#include <cstring>

namespace {

struct Glyph {
  char letter;
  const char* rows[kGlyphHeight];  // '#' marks a pixel
};

// Holds just the letters listed here; a label that uses another one shows a gap until its glyph is
// added.
const Glyph kGlyphs[] = {
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
};

// The match is exact, so lower-case letters and the space yield null.
const Glyph* FindGlyph(char letter) {
  for (const Glyph& glyph : kGlyphs)
    if (glyph.letter == letter) return &glyph;
  return nullptr;
}

}  // namespace

void DrawPixelText(RgbPicture* picture, int x, int y, int scale, const char* text,
                   const std::uint8_t colour[3]) {
  // The advance sits in the loop header, so a letter without a glyph still takes up its full width
  // when the body is skipped.
  for (; *text; ++text, x += kGlyphAdvance * scale) {
    const Glyph* glyph = FindGlyph(*text);
    if (!glyph) continue;
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        if (glyph->rows[row][column] != '#') continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const int px = x + column * scale + dx, py = y + row * scale + dy;
            // Clipping is done for each pixel, because At does not check its coordinates; text
            // partly outside the picture loses only the outer part.
            if (px < 0 || py < 0 || px >= picture->width || py >= picture->height) continue;
            std::memcpy(picture->At(px, py), colour, 3);
          }
        }
      }
    }
  }
}

int PixelTextWidth(const char* text, int scale) {
  const int letters = static_cast<int>(std::strlen(text));
  // Only the last letter's spacing is removed: five letters at scale 1 give 5 * 6 - 1 = 29. The
  // empty text is handled apart, as the formula would give a negative width.
  return letters == 0 ? 0 : (letters * kGlyphAdvance - 1) * scale;
}
