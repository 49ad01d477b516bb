// Pixel layouts and colour values. A ColorFormat describes the screen, every decoded picture,
// every texture format and every movie frame; colour values are pixels of the screen's layout.
#pragma once
#include <cstdint>

struct ColorFormat {
  std::uint16_t ColorBitDepth;  // 8, 16, 24 or 32
  std::uint16_t BytesPerPixel;  // ColorBitDepth / 8
  std::uint8_t RedBits, GreenBits, BlueBits, AlphaBits;
  std::uint8_t RedShift, GreenShift, BlueShift, AlphaShift;
  std::uint32_t RedBitMask, GreenBitMask, BlueBitMask, AlphaBitMask;
  std::uint32_t SpareBitMask;  // bits of the pixel that no channel uses
  // Used by palette layouts (see IsPaletteFormat). When the layout's masks are non-zero they
  // describe an entry read as a little-endian 32-bit value: ColorFormatPalette8's masks make the
  // bytes blue, green, red, 0, as in a BMP colour table. Without masks (a palettised display
  // mode read from DirectDraw) the bytes are red, green, blue, flags, as in PALETTEENTRY.
  std::uint8_t PaletteEntries[256][4];
};

// The display's layout; all zero until the display is set up. MakeColor and SplitColor read it.
extern ColorFormat g_screenColorFormat;

// The standard layouts. Each fills every field but the palette, which ColorFormatGrey8 sets to
// entry i = (i, i, i, 0) and the other two leave untouched.
void ColorFormatPalette8(ColorFormat* format);
void ColorFormatGrey8(ColorFormat* format);
void ColorFormatRGB24(ColorFormat* format);

// Fills depth, bytes per pixel, masks, shifts, widths and the spare mask; the palette is left
// untouched. A channel's shift is its mask's lowest set bit and its width the run of set bits
// from there; bits of a mask above that run are not part of the channel's value. Returns 0.
int ColorFormatFromMasks(ColorFormat* format, int bitDepth, std::uint32_t redMask,
                         std::uint32_t greenMask, std::uint32_t blueMask, std::uint32_t alphaMask);
// Sets and returns SpareBitMask: 0 when the four widths add up to the depth, else the depth's
// bits less the four masks.
std::uint32_t ComputeSpareBitMask(ColorFormat* format);
// Same depth and the same four masks.
bool SameColorFormat(const ColorFormat* a, const ColorFormat* b);

// An 8-bit layout whose pixels are palette indices: its masks are all 0 or describe palette
// entries (reach above the low 8 bits). An 8-bit layout with masks inside the byte (3:3:2, A8)
// holds direct colour.
bool IsPaletteFormat(const ColorFormat* format);
// Entry index's red, green and blue, 0-255 each.
void PaletteEntryColor(const ColorFormat* format, int index, int* red, int* green, int* blue);

// A pixel of the format: a palette layout gives the index of the nearest entry (squared distance,
// the lowest index wins a tie); others drop each component's low bits into its channel and set
// every spare bit. Only the low 8 bits of each argument count. Channels wider than 8 bits get the
// component in their top bits. MakeColorInFormat ignores alpha; PackColor adds it to formats that
// have alpha bits.
std::uint32_t MakeColorInFormat(const ColorFormat* format, int red, int green, int blue);
std::uint32_t PackColor(const ColorFormat* format, int red, int green, int blue, int alpha);

// The colour's red, green and blue, 0-255 each (full scale stays full scale). Returns 0, or -1
// for a palette layout when the colour is not an index 0-255. SplitColor reads the screen layout.
int SplitColorInFormat(const ColorFormat* format, std::uint32_t color, int* red, int* green,
                       int* blue);
int SplitColor(std::uint32_t color, int* red, int* green, int* blue);

// The body of the public MakeColor: MakeColorInFormat in the screen's layout.
unsigned int MakeColorBody(int r, int g, int b);
