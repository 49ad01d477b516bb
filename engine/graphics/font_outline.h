// Glyphs fetched from GDI by glyph index, shared by the DIB cache and the texture cache. Windows
// builds only.
#pragma once
#include <windows.h>

#include <cstdint>

#include "graphics/font.h"

// The glyph index of a key in the DC's font (a character past U+FFFF by way of Uniscribe): 0,
// the font's own missing-glyph form, for kMissingGlyphKey and for a character the font lacks.
WORD FontGlyphIndex(HDC dc, std::uint32_t key);

// Fetches the glyph of the key with GetGlyphOutlineW in `format` (GGO_BITMAP or
// GGO_GRAY4_BITMAP) and writes the coverage of each of its pixels, as a cell value of 0-255
// (FontCoverageValue of the level, 255 for a set bit), at out + y × pitch + x × pixelBytes. A
// glyph larger than room × room keeps what fits. The cell takes the advance, the offsets and the
// kept width and height; a space takes only its advance. The pixels outside the glyph are not
// touched. A glyph GDI cannot give (or no memory for it) leaves the cell empty, with a line in
// the log.
void RenderOutlineGlyph(HDC dc, const TEXTMETRICW& metrics, FontGlyphCell* cell,
                        std::uint32_t key, UINT format, int room, std::uint8_t* out, int pitch,
                        int pixelBytes);
