// Fonts: GDI fonts named by HANDLE_FONT handles, each with a glyph cache. The first time a
// character of a font is drawn its glyph is rendered once into a cell of the cache; later drawings
// copy the cell. The cache is a DIB section copied by software into locked surfaces, or a graph
// kept in textures and drawn by the 3D side. Windows builds only; everything runs under the
// library lock.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

#include "core/handle.h"
#include "core/text_encoding.h"
#include "draw2d/surface_data.h"
#include "graphics/font_cache.h"
#include "image/graph_image.h"

constexpr int kFontSlotCount = 40;
constexpr int kFontCellSlots = kFontCellMax + 1;  // the one after the last in use holds index -1
constexpr int kFontBatchMax = 256;                // glyphs rendered by one batch
// A face name of GDI's (LF_FACESIZE UTF-16 units with the zero) in UTF-8.
constexpr int kFontFaceBytes = (LF_FACESIZE - 1) * 3 + 1;

struct FontData {
  HandleRecordHeader header;
  std::int32_t* deletionFlag;
  FontGlyphCell cells[kFontCellSlots];
  GlyphLookup lookup;
  std::int32_t nextCell;
  std::int32_t cellCount;
  HBITMAP cacheDib;
  std::uint8_t* dibBits;
  std::int32_t dibPitch;
  HPALETTE dibPalette;
  LOGPALETTE* paletteBlock;
  char faceName[256];  // UTF-8 as asked for; empty: the system's default face
  std::int32_t thickness;
  std::int32_t size;
  std::int32_t cellHeight;
  std::int32_t spacing;
  std::int32_t cellWidth;
  HFONT font;
  std::int32_t fontType;
  std::int32_t charSetIndex;
  std::int32_t edgeSize;
  std::int32_t cacheWidth, cacheHeight;
  std::int32_t cellsPerColumn;
  std::int32_t workSurface;         // HANDLE_SURFACE2D, -1 none
  std::int32_t workSurfaceMissing;  // its deletion flag
  std::int32_t cacheGraph;
  std::int32_t edgeCacheGraph;
  std::int32_t cacheGraphMissing;  // its deletion flag
  GraphImage workImage;
  std::int32_t textureCache;
  char actualFace[kFontFaceBytes];  // UTF-8: the face GDI chose for the font
};

using FontTable = HandleTable<FontData, HANDLE_FONT>;
extern FontTable g_fontTable;
// The table is zero from load: it takes its type and size on first use (the lookup sees to it).
void EnsureFontTable();
FontData* GetFontData(int handle);

// The character set index a font takes by default: 2 on a Korean OEM code page, else 1.
int DefaultCharSetIndex();

// -1 for size, thickness, type, character set, edge size, slot or check number takes the
// default; a null or empty face the system's. The face is UTF-8; a named face that neither the
// system nor LoadFontFile has is refused (-1, with a line naming it).
int CreateFontToHandleBody(const char* faceName, int size, int thickness, int fontType,
                           int charSetIndex, int edgeSize, int slot, int checkNumber);
int RemoveFontHandle(int handle);
// Deletes every font without making the default font again.
int RemoveAllFontHandles();
// The font set-up: every font deleted, the default font made again with its settings.
int ResetFontHandles();
// After a restore: every font made again in its slot with its check number, so handles stay.
int RecreateAllFonts();
int IsFontHandle(int handle);
int SetFontSpacing(int spacing, int handle);
// faceName, when given, receives 256 bytes.
int GetFontInfo(int handle, char* faceName, int* size, int* thickness);
int QueryFontSizeBody(int handle);
// The face the font uses, in the text encoding in force, into buffer (size bytes with the zero).
// Its length in bytes; -1, the buffer untouched, for a handle of no font, a null buffer or one too
// small.
int QueryFontFaceBody(int handle, char* buffer, int size);
// The code page a string of the program is walked in for this font: UTF-8 under that setting;
// under Shift-JIS, 949 for a font of the Korean character set.
int FontCodePage(const FontData* font);
int SetFontDeletionFlag(int handle, std::int32_t* flag);
int ClearFontCache(int handle);
int PrepareFontCache(int handle);

// Renders the glyphs of count keys (code points, or kMissingGlyphKey) into cells; returns the last
// cell filled, or null (with a line in the log) when GDI gave no DC to render in.
FontGlyphCell* RenderGlyphs(int handle, int count, const std::uint32_t* keys);

// Draws (draw 1) or measures (draw 0) a string; returns its width (the sum of advances and
// spacing), 0 for an empty string, -1 on failure. size receives (width, cell height), turned
// round for vertical text.
int FontCacheStringDraw(int draw, int x, int y, const TextSpan& text, std::uint32_t color,
                        IDirectDrawSurface7* surface, std::uint8_t* alpha, int alphaPitch,
                        const RECT* clip, int bitDepth, int transparent, int handle,
                        std::uint32_t edgeColor, int vertical, SIZE* size);
// The program's string (in the text encoding in force) as the font walks it.
TextSpan FontText(const FontData* font, const char* text);
// The width of a string of the program in a font, or -1.
int MeasureStringWidthBody(const char* text, int handle);
// A string of the program drawn with a font.
int PutStringWithFontBody(int x, int y, const char* text, std::uint32_t color, int handle,
                          std::uint32_t edgeColor, int vertical);
// A string walked as the span says (the library's own Shift-JIS text among them); the 2D path
// hands it on as a string, so its bytes end with a zero right after the span.
int PutFontText(int x, int y, const TextSpan& text, std::uint32_t color, int handle,
                std::uint32_t edgeColor, int vertical);

// The on-screen log (core/log.h) drawn with a font of its own.
// Sets the on-screen log up (its font among it); -1 without a DirectDraw object or main window.
int SetupOnScreenLog();
// Deletes its font unless it is already gone.
int EndOnScreenLog();
// Draws the on-screen log's lines over the current target.
int DrawOnScreenLog();

// The default font (its settings live in the graph-system state), and the body of the public
// PutString, which draws with it.
int PutStringBody(int x, int y, const char* text, unsigned int color, int secondColor);
void SetDefaultFontSettings();
// The handle, or the default font's (made when it has to be) for -1: the public calls that take
// -1 for the default font resolve it with this before their body runs.
int FontOrDefault(int handle);
int RefreshDefaultFont();
int SetDefaultFontSize(int size, int thickness);

// A mode change keeps the default font's face, size and thickness across the rebuild.
struct DefaultFontMemo {
  int kept;
  char faceName[256];  // UTF-8 as asked for; empty: the system's default face
  int size, thickness;
};
void RememberDefaultFont(DefaultFontMemo* memo);
void RemakeDefaultFont(const DefaultFontMemo* memo);

// The texture cache: fonts whose glyphs live in a graph held in textures, drawn by the 3D side.
// A texture cache is chosen when the device can hold it (TextureFontCacheUsable).
int TextureFontCacheUsable();
// The texture a cache graph of this font type is held in: 16 bits, with an alpha channel for
// smoothed types, for the alpha test otherwise.
SurfaceFormatRequest FontCacheTextureRequest(int fontType);
// Builds the glyph in the font's work image and writes it into the cache graph at the cell's
// place (the edge half into the right half); -1 when the graph refused it.
int RenderGlyphToTexture(FontData* font, HDC dc, const TEXTMETRICW& metrics, FontGlyphCell* cell,
                         std::uint32_t key);

// What the glyphs of a texture cache change in the drawing state while a string is drawn.
struct TextureStringState {
  RECT drawArea;
  RECT requestedDrawArea;
  std::uint32_t brightness;
  int blendGraph, blendBorderParam, blendBorderRange;
};
// Saves the state and switches the blend graph off.
TextureStringState BeginTextureString();
// Puts the drawing area, brightness and blend graph back.
void EndTextureString(const TextureStringState& saved);
// Draws a cell with the pen at (x, y), the glyph narrowed to its box within `area` (the drawing
// area in force when the string began); colour and edge colour are screen colours.
int DrawGlyphFromTexture(FontData* font, const FontGlyphCell* cell, int x, int y, int vertical,
                         std::uint32_t color, std::uint32_t edgeColor, const RECT& area);
// The 3D string path for a font with a texture cache; -1 while the 3D side cannot draw it.
int DrawFontString3D(int x, int y, const TextSpan& text, std::uint32_t color, int handle,
                     std::uint32_t edgeColor, int vertical);
// The default font's string through the 3D path, the way PutString draws it.
int DrawString3D(int x, int y, const char* text, unsigned int color, unsigned int edgeColor);
