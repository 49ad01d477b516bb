// Glyphs fetched from GDI as outline bitmaps, shared by the DIB cache's smoothed types and the
// texture cache. Windows builds only.
#pragma once
#include <windows.h>

#include <cstdint>

#include "graphics/font.h"

// Fetches the character's glyph with GetGlyphOutlineA in `format` (GGO_BITMAP or
// GGO_GRAY4_BITMAP) and writes the coverage of each of its pixels, as a cell value of 0-255
// (FontCoverageValue of the level, 255 for a set bit), at out + y × pitch + x × pixelBytes. A
// glyph larger than room × room keeps what fits. The cell takes the advance, the offsets and the
// kept width and height; a space takes only its advance. The pixels outside the glyph are not
// touched.
void RenderOutlineGlyph(HDC dc, const TEXTMETRICA& metrics, FontGlyphCell* cell,
                        const std::uint8_t* bytes, UINT format, int room, std::uint8_t* out,
                        int pitch, int pixelBytes);
