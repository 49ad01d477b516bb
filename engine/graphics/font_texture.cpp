// The texture cache of fonts, as the 3D side will fill it. Until the Direct3D device is built no
// font keeps its glyphs in textures: the choice answers no and every font takes a DIB cache.
#include "graphics/font.h"
#include "graphics/graph.h"

// A texture cache is used when the use-textures setting is on, 3D drawing is in use (or the
// screen is not kept in system memory) and the device's texture layouts for an alpha channel and
// for the alpha test are exactly 16-bit A4R4G4B4 and A1R5G5B5. The layouts are the 3D side's to
// report; it reports none yet.
int TextureFontCacheUsable() { return 0; }

// PLACEHOLDER (3D side): builds the glyph in the font's work image (white pixels whose alpha is
// the coverage, the edge half beside it) and writes it into the cache graph at the cell's place.
int RenderGlyphToTexture(FontData*, FontGlyphCell*, std::uint16_t) { return -1; }

// PLACEHOLDER (3D side): draws one cell of the cache graph (its edge half first) at (x, y),
// narrowed to the glyph's box, with the brightness set to the text and edge colours.
int DrawGlyphFromTexture(FontData*, const FontGlyphCell*, int, int, int, std::uint32_t,
                         std::uint32_t) {
  return -1;
}
