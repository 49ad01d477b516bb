// Font records: making and deleting fonts with their caches, the font set-up and the re-creation
// after a restore, and the small queries.
#include "graphics/font.h"

#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "core/text_encoding.h"
#include "core/wide_text.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/graph_storage.h"
#include "draw2d/surface2d.h"
#include "draw3d/direct3d_context.h"
#include "graphics/font_face.h"
#include "graphics/graph.h"

namespace {

// Searches from slot 0, so the lowest empty slot is taken; -1 means all kFontSlotCount slots are
// in use.
int FirstFreeFontSlot() {
  for (int slot = 0; slot < kFontSlotCount; ++slot)
    if (!g_fontTable.slots[slot]) return slot;
  return -1;
}

// Puts the record into a chosen slot with a chosen check number (-1: the table's counter), the
// way HandleTableAdd would have, so that a re-created font keeps its handle.
int PlaceFontRecord(FontData* font, int slot, int checkNumber) {
  FontTable& t = g_fontTable;
  if (checkNumber == -1) {
    checkNumber = t.header.checkCounter;
    t.header.checkCounter = (t.header.checkCounter + 1) % kHandleCheckCount;
  }
  // The check number is held to 11 bits (0 to 2047), and the handle is built from the masked value
  // so that record and handle agree.
  font->header.check = static_cast<std::uint32_t>(checkNumber & 0x7FF);
  t.slots[slot] = &font->header;
  ++t.header.count;
  // nextSlot stays past the highest slot filled: with nextSlot 3, filling slot 5 raises it to 6,
  // while filling slot 1 leaves it at 3.
  if (slot >= t.header.nextSlot) t.header.nextSlot = slot + 1;
  return MakeHandle(slot, static_cast<int>(font->header.check), HANDLE_FONT);
}

// The face in the log's Shift-JIS.
const char* FaceForLog(const char* face, char (&buffer)[kLogTextBufferSize]) {
  ConvertText(TextSpan{face, std::strlen(face), kTextUtf8}, kTextShiftJis, buffer, sizeof buffer);
  return buffer;
}

// Adding 1 and clearing the lowest bit takes 19 to 20 and leaves 20 as it is.
int RoundUpEven(int v) { return (v + 1) & ~1; }

// The ranges of CreateFontToHandle (pelto.h); -1 takes the default.
bool FontSettingsInRange(int size, int thickness, int fontType, int edgeSize) {
  // -1 passes for every setting here; CreateFontToHandleBody puts the default in later, so the
  // limits apply to explicit values only.
  const auto within = [](int value, int low, int high) {
    return value == -1 || (value >= low && value <= high);
  };
  return within(size, 1, kFontSizeMax) && within(thickness, 0, kFontThicknessMax) &&
         within(fontType, 0, kFontEdgeBit | kFontAntialiasBit) &&
         within(edgeSize, 0, kFontEdgeSizeMax);
}

// The DIB section of the cache, its colour table and the palette ExtTextOutW writes through.
int MakeCacheDib(FontData* font) {
  // A failure in here may leave the DIB or palette block half made. The record was zeroed at the
  // start, so RemoveFontHandle can tell what exists and frees just that.
  const int bits = FontDibBitCount(font->fontType);
  const int colours = bits == 16 ? 0 : 1 << bits;
  // The colour table follows the header directly: 8 bits need 256 entries of 4 bytes after the
  // 40-byte header, 1064 bytes in all, while 16 bits have no table.
  const std::size_t headerSize = sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * colours;
  auto* info = static_cast<BITMAPINFO*>(PELTO_ALLOC_ZEROED(headerSize));
  if (!info) return WriteLog("メモリの確保に失敗しました in CreateFontToHandle\n");
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = font->cacheWidth;
  // A negative height makes the DIB top-down, so dibBits points at the top row and rows follow at
  // +dibPitch.
  info->bmiHeader.biHeight = -font->cacheHeight;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = static_cast<WORD>(bits);
  info->bmiHeader.biCompression = BI_RGB;
  // Colour i is (i, 0, i) but for the first ones: 1 bit black and white; 8 bits black, blue,
  // grey and white, so that the text colours below pick indices 1 and 3 exactly.
  for (int i = 0; i < colours; ++i)
    info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(i), 0, static_cast<BYTE>(i), 0};
  if (bits == 1) {
    info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    info->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
  } else if (bits == 8) {
    info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    info->bmiColors[1] = RGBQUAD{255, 0, 0, 0};
    info->bmiColors[2] = RGBQUAD{128, 128, 128, 0};
    info->bmiColors[3] = RGBQUAD{255, 255, 255, 0};
  }
  void* pixels = nullptr;
  font->cacheDib = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  FreeTracked(info);
  if (!font->cacheDib) return WriteLog("テキストキャッシュ用ＤＩＢの作成に失敗しました\n");
  font->dibBits = static_cast<std::uint8_t*>(pixels);
  BITMAP object{};
  GetObjectA(font->cacheDib, sizeof object, &object);
  // DIB rows are padded to 4 bytes, so a reported width of 6 bytes gives a pitch of 8.
  font->dibPitch = (object.bmWidthBytes + 3) & ~3;
  std::memset(font->dibBits, 0, static_cast<std::size_t>(font->dibPitch) * font->cacheHeight);

  // A 16-bit DIB has no colour table, so dibPalette and paletteBlock stay null for it.
  if (colours == 0) return 0;
  font->paletteBlock = static_cast<LOGPALETTE*>(
      PELTO_ALLOC_ZEROED(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * colours));
  if (!font->paletteBlock)
    return WriteLog("テキストキャッシュＤＩＢ用パレットのメモリの確保に失敗しました\n");
  font->paletteBlock->palVersion = 0x300;
  font->paletteBlock->palNumEntries = static_cast<WORD>(colours);
  for (int i = 0; i < colours; ++i)
    font->paletteBlock->palPalEntry[i] =
        PALETTEENTRY{static_cast<BYTE>(i), 0, 0, PC_EXPLICIT};  // entry i is device index i
  font->dibPalette = CreatePalette(font->paletteBlock);
  if (!font->dibPalette) return WriteLog("テキストキャッシュＤＩＢ用パレットの作成に失敗しました\n");
  return 0;
}

// The texture cache: its sizing, its graph and the work image a glyph is built in, in the
// layout of the cache graph's textures. -1 when the cache graph cannot be made (the font falls
// back to a DIB cache), -2 when the work image cannot.
int MakeTextureCache(FontData* font, int handle) {
  // Reads cellWidth and edgeSize, and PrepareFontCache reads textureCache, so the caller has to
  // set all three before this runs.
  const FontCacheLayout layout = TextureFontCacheLayout(font->cellWidth);
  font->cacheWidth = layout.width;
  font->cacheHeight = layout.height;
  font->cellCount = layout.cellCount;
  font->cellsPerColumn = layout.cellsPerColumn;
  // PrepareFontCache builds the graph only while this flag is set; raising it by hand makes the
  // first build take the same path as a rebuild after the graph was deleted.
  font->cacheGraphMissing = 1;
  if (PrepareFontCache(handle) == -1) return -1;
  const bool edge = font->fontType & kFontEdgeBit;
  const SurfaceFormatRequest request = FontCacheTextureRequest(font->fontType);
  font->workImage.format = g_d3d.formats[TextureFormatSlotFor(&request)].format;
  // With an edge the image is two cells wide, and edgeSize rows are added twice to its height. A
  // cell width of 20 with edge size 1 gives 40 by 22 pixels, at 2 bytes each a pitch of 80 and
  // 1760 bytes.
  font->workImage.width = font->cellWidth * (edge ? 2 : 1);
  font->workImage.height = font->cellWidth + (edge ? 2 * font->edgeSize : 0);
  font->workImage.pitch = font->workImage.width * 2;
  font->workImage.pixels =
      PELTO_ALLOC_ZEROED(static_cast<std::size_t>(font->workImage.pitch) * font->workImage.height);
  if (!font->workImage.pixels) {
    WriteLog("文字キャッシュ処理用メモリの確保に失敗しました\n");
    return -2;
  }
  return 0;
}

// Deletes the cache graph and its edge half, where they still exist.
void DropCacheGraphs(FontData* font) {
  // The edge half is derived from the cache graph, so it goes first; both handles then become -1
  // so that a second call does nothing.
  if (font->edgeCacheGraph != -1) RemoveGraph(font->edgeCacheGraph, 0);
  if (font->cacheGraph != -1) RemoveGraph(font->cacheGraph, 0);
  font->edgeCacheGraph = -1;
  font->cacheGraph = -1;
}

// The software counterpart of MakeTextureCache: the glyph cells live in the DIB section, and a
// work surface is made through PrepareFontCache by raising its missing flag first.
int MakeDibCache(FontData* font, int handle) {
  const FontCacheLayout layout = DibFontCacheLayout(font->cellWidth, font->fontType);
  font->cacheWidth = layout.width;
  font->cacheHeight = layout.height;
  font->cellCount = layout.cellCount;
  font->cellsPerColumn = layout.cellsPerColumn;
  if (MakeCacheDib(font) == -1) return -1;
  font->workSurfaceMissing = 1;
  if (PrepareFontCache(handle) == -1)
    return WriteLog("フォント用描画スクリーンの作成に失敗しました\n");
  return 0;
}

// Every handle of the table, in slot order.
template <typename Visit>
void ForEachFont(Visit visit) {
  EnsureFontTable();
  ForEachHandle(&g_fontTable, visit);
}

}  // namespace

int DefaultCharSetIndex() {
  // A code page index set for the window wins over the system; 0 means none was set, and the OEM
  // code page decides.
  if (g_window.codePageIndex != 0) return g_window.codePageIndex;
  return GetOEMCP() == 949 ? 2 : 1;
}

int IsFontHandle(int handle) { return GetFontData(handle) ? 1 : 0; }

// Checks the settings and reserves a slot first, then places the record so that the later steps
// can work through its handle. From there on every failure goes through RemoveFontHandle, which
// frees whatever has been made and empties the slot. The GDI font is made before the cache because
// the cell size comes from its metrics.
int CreateFontToHandleBody(const char* faceName, int size, int thickness, int fontType,
                           int charSetIndex, int edgeSize, int slot, int checkNumber) {
  if (!g_display.directDraw) return -1;
  if (!FontSettingsInRange(size, thickness, fontType, edgeSize))
    return WriteLogFormat("フォントの指定が範囲外です (大きさ %d 太さ %d タイプ %d 縁 %d)", size,
                          thickness, fontType, edgeSize);
  EnsureFontTable();
  // -1 has every bit set, so it must become 0 before the bit operations, or the default type would
  // come out with both edge and smoothing.
  if (fontType == -1) fontType = 0;
  // An explicit edge size above 0 turns the edge on whatever the type says. The default size is
  // filled in only afterwards, so -1 gives size 1 without turning an edge on.
  if (edgeSize > 0) fontType |= kFontEdgeBit;
  if (edgeSize == -1) edgeSize = 1;
  if (charSetIndex < 0 || charSetIndex > 2) charSetIndex = DefaultCharSetIndex();
  if (ScreenIs8Bit()) fontType &= ~kFontAntialiasBit;
  fontType &= 3;

  if (slot == -1) {
    // A chosen slot must be in range and empty, which is why RecreateAllFonts removes the old
    // record before asking for the same slot.
    slot = FirstFreeFontSlot();
    if (slot == -1)
      return WriteLogFormat("作成できるフォントハンドル数 %d の限界を超えました",
                            kFontSlotCount);
  } else if (slot < 0 || slot >= kFontSlotCount || g_fontTable.slots[slot]) {
    return -1;
  }

  auto* font = static_cast<FontData*>(PELTO_ALLOC_ZEROED(sizeof(FontData)));
  if (!font) return WriteLog("フォント管理用メモリ領域の確保に失敗しました\n");
  const int handle = PlaceFontRecord(font, slot, checkNumber);
  // The zeroed record does not mean "none" for these handles, which are tested against -1; they
  // are set before the first step that can fail and call RemoveFontHandle.
  font->cacheGraph = -1;
  font->edgeCacheGraph = -1;
  font->workSurface = -1;
  font->thickness = thickness == -1 ? 6 : thickness;
  font->size = size == -1 ? 16 : size;
  font->spacing = 0;
  font->fontType = fontType;
  font->edgeSize = edgeSize;
  font->charSetIndex = charSetIndex;

  auto fail = [&] {
    RemoveFontHandle(handle);
    return -1;
  };

  // Copying at most 255 bytes into the zeroed field keeps the last byte 0, so the name always
  // ends.
  if (faceName) std::strncpy(font->faceName, faceName, sizeof font->faceName - 1);
  char logText[kLogTextBufferSize];
  wchar_t face[LF_FACESIZE];
  // GDI takes a face name of at most LF_FACESIZE UTF-16 units with its zero, so a longer name is
  // refused rather than cut.
  if (!WideTextOf(TextSpan{font->faceName, std::strlen(font->faceName), kTextUtf8}, face)) {
    WriteLogFormat("フォント名 %s が長すぎます", FaceForLog(font->faceName, logText));
    return fail();
  }
  const GdiFontChoice choice = MakeGdiFont(face, font->size, font->thickness, charSetIndex);
  if (choice.missing) {
    WriteLogFormat("指定のフォント %s はありません", FaceForLog(font->faceName, logText));
    return fail();
  }
  font->font = choice.font;
  if (!font->font) {
    WriteLog(font->faceName[0] ? "指定のフォントの作成に失敗しました\n"
                               : "フォントの作成に失敗しました\n");
    return fail();
  }
  Utf16ToText(reinterpret_cast<const char16_t*>(choice.chosen), kTextUtf8, font->actualFace,
              sizeof font->actualFace);

  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) {
    WriteLog("ＤＣの取得に失敗しました\n");
    return fail();
  }
  HGDIOBJ old = SelectObject(dc, font->font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The font is taken out of the DC before the DC is deleted, as GDI asks, and so that it can
  // itself be deleted later.
  SelectObject(dc, old);
  DeleteDC(dc);
  // The edge surrounds the glyph, so it counts twice: a text height of 17 with edge size 1 becomes
  // 19 and is rounded up to a cell height of 20.
  const int edgeExtra = (fontType & kFontEdgeBit) ? 2 * edgeSize : 0;
  font->cellHeight = RoundUpEven(metrics.tmHeight + edgeExtra);
  // Cells are squares of the cell width, so it must hold the height too.
  font->cellWidth = RoundUpEven(metrics.tmMaxCharWidth + edgeExtra);
  if (font->cellWidth < font->cellHeight) font->cellWidth = font->cellHeight;
  if (font->cellWidth < 2) font->cellWidth = 2;
  // A face whose widest glyph is far wider than its size would pass the glyph work's bound.
  if (font->cellWidth > kFontCellWidthMax) {
    WriteLogFormat("フォントの文字幅 %d が大きすぎます", font->cellWidth);
    return fail();
  }

  // Stored before MakeTextureCache because PrepareFontCache looks at this field to decide whether
  // to build the cache graph.
  font->textureCache = TextureFontCacheUsable();
  if (font->textureCache) {
    const int made = MakeTextureCache(font, handle);
    if (made == -2) return fail();
    if (made == -1) {
      WriteLog("テクスチャ文字キャッシュの作成に失敗しました\n");
      // Cleared so that the DIB cache is made below and later calls of PrepareFontCache do not try
      // the graph again.
      font->textureCache = 0;
    }
  }
  if (!font->textureCache && MakeDibCache(font, handle) == -1) return fail();

  // Numbers the cells and empties the lookup; it needs the cellCount that the cache set-up has
  // just stored.
  ClearFontCache(handle);
  font->deletionFlag = nullptr;
  return handle;
}

// Also serves as the clean-up of a creation that failed halfway, so each resource is tested before
// it is released.
int RemoveFontHandle(int handle) {
  FontData* font = GetFontData(handle);
  if (!font) return -1;
  if (font->cacheDib) DeleteObject(font->cacheDib);
  if (font->paletteBlock) FreeTracked(font->paletteBlock);
  if (font->font) DeleteObject(font->font);
  if (font->dibPalette) DeleteObject(font->dibPalette);
  // A raised missing flag means the surface is already gone and its handle is stale, so nothing is
  // deleted; the cache graphs follow the same rule.
  if (font->workSurface != -1 && !font->workSurfaceMissing) DeleteSurface2D(font->workSurface);
  if (!font->cacheGraphMissing) {
    if (font->edgeCacheGraph != -1) RemoveGraph(font->edgeCacheGraph, 0);
    if (font->cacheGraph != -1) RemoveGraph(font->cacheGraph, 0);
  }
  if (font->workImage.pixels) FreeTracked(font->workImage.pixels);
  // Tells whoever registered the flag that the handle has died. RecreateAllFonts takes the flag
  // out first to keep this from happening.
  if (font->deletionFlag) *font->deletionFlag = 1;
  // The record leaves the table before its memory is freed, so no lookup can return a freed
  // pointer.
  RemoveHandleRecord(&g_fontTable, handle);
  FreeTracked(font);
  return 0;
}

int RemoveAllFontHandles() {
  ForEachFont([](int handle) { RemoveFontHandle(handle); });
  g_graphSystem.defaultFont = -1;
  return 0;
}

int ResetFontHandles() {
  if (!g_display.directDraw) return -1;
  WriteLog("フォントの初期化を行います\n");
  LogIndent();
  // The settings are copied to locals because RemoveAllFontHandles frees the record behind this
  // pointer. Without a default font the new one has size 16, thickness 6 and an empty face name.
  const FontData* old = GetFontData(g_graphSystem.defaultFont);
  char face[256] = "";
  int size = 16;
  int thickness = 6;
  int type = -1;
  int charSet = -1;
  if (old) {
    std::memcpy(face, old->faceName, sizeof face);
    size = old->size;
    thickness = old->thickness;
    type = old->fontType;
    charSet = old->charSetIndex;
  }
  RemoveAllFontHandles();
  g_graphSystem.defaultFont =
      CreateFontToHandleBody(face, size, thickness, type, charSet, -1, -1, -1);
  LogUnindent();
  WriteLog("フォントの初期化は正常に終了しました\n");
  return 0;
}

int RecreateAllFonts() {
  ForEachFont([](int handle) {
    FontData* font = GetFontData(handle);
    // The settings must be copied out before RemoveFontHandle frees the record; the slot and check
    // number are read back from the handle itself.
    char face[256];
    std::memcpy(face, font->faceName, sizeof face);
    const int size = font->size, thickness = font->thickness, type = font->fontType;
    const int charSet = font->charSetIndex;
    // The handle stays, so whoever registered the deletion flag keeps the font.
    std::int32_t* flag = font->deletionFlag;
    font->deletionFlag = nullptr;
    RemoveFontHandle(handle);
    // Made again with the default edge size and no extra spacing.
    const int made = CreateFontToHandleBody(face, size, thickness, type, charSet, -1,
                                            HandleSlot(handle), HandleCheckNumber(handle));
    // The font could not be made again, so its handle is dead after all and the owner's flag is
    // raised now.
    if (made == -1) {
      if (flag) *flag = 1;
      return;
    }
    SetFontDeletionFlag(made, flag);
  });
  return 0;
}

// Only the record changes: spacing is no part of a rendered cell, so the cached glyphs stay in
// use.
int SetFontSpacing(int spacing, int handle) {
  FontData* font = GetFontData(handle);
  if (!font) return -1;
  font->spacing = spacing;
  return 0;
}

int GetFontInfo(int handle, char* faceName, int* size, int* thickness) {
  const FontData* font = GetFontData(handle);
  if (!font) return -1;
  // Gives the name as asked for, which may be empty; QueryFontFaceBody gives the face GDI chose.
  // Each output pointer may be null.
  if (faceName) std::memcpy(faceName, font->faceName, sizeof font->faceName);
  if (size) *size = font->size;
  if (thickness) *thickness = font->thickness;
  return 0;
}

int QueryFontSizeBody(int handle) {
  const FontData* font = GetFontData(handle);
  return font ? font->size : -1;
}

int QueryFontFaceBody(int handle, char* buffer, int size) {
  const FontData* font = GetFontData(handle);
  if (!font || !buffer || size < 1) return -1;
  char face[kFontFaceBytes * 2];
  const int length = ConvertText(TextSpan{font->actualFace, std::strlen(font->actualFace),
                                          kTextUtf8},
                                 g_text.encoding, face, sizeof face);
  // length does not count the zero, so a 5-byte name needs a buffer of at least 6. The conversion
  // goes to a local array first so that a refusal leaves the caller's buffer untouched.
  if (length < 0 || length >= size) return -1;
  std::memcpy(buffer, face, static_cast<std::size_t>(length) + 1);
  return length;
}

int SetFontDeletionFlag(int handle, std::int32_t* flag) {
  return RegisterDeletionFlag(GetFontData(handle), flag);
}

// Forgets which glyphs are cached without wiping the cache's pixels.
int ClearFontCache(int handle) {
  FontData* font = GetFontData(handle);
  if (!font) return -1;
  ClearGlyphLookup(&font->lookup);
  std::memset(font->cells, 0, sizeof font->cells);
  for (int i = 0; i < font->cellCount; ++i) font->cells[i].index = i;
  // The end mark sits one past the last usable cell: with 100 cells, 0 to 99 carry their own
  // number and cell 100 carries -1. This is why the array has one slot more than kFontCellMax.
  font->cells[font->cellCount].index = -1;
  font->nextCell = 0;
  return 0;
}

// Makes whichever of the work surface and cache graph is marked missing. The flags are registered
// as deletion flags, so after either one is deleted elsewhere a further call builds it again.
int PrepareFontCache(int handle) {
  FontData* font = GetFontData(handle);
  if (!font) return -1;
  if (font->workSurfaceMissing) {
    int width = 0;
    int height = 0;
    QueryScreenSize(&width, &height);
    // The work surface has the size and depth of the screen, lies in system memory and carries
    // alpha only for smoothed types.
    SurfaceFormatRequest request{};
    request.alphaChannel = (font->fontType & kFontAntialiasBit) ? 1 : 0;
    request.drawable = 1;
    request.systemMemory = 1;
    request.colorBitDepth = static_cast<std::uint8_t>(QueryScreenBitDepth());
    font->workSurface = AddSurface2D(width, height, 0, 0, handle, nullptr, 0, 0, &request);
    if (font->workSurface == -1) return -1;
    SetSurface2DDeletionFlag(font->workSurface, &font->workSurfaceMissing);
  }
  if (font->textureCache && font->cacheGraphMissing) {
    // The edge half outlives a cache graph deleted on its own: it goes with it now.
    DropCacheGraphs(font);
    const bool edge = font->fontType & kFontEdgeBit;
    const SurfaceFormatRequest request = FontCacheTextureRequest(font->fontType);
    // Graph creation takes its format from these shared settings, so they are changed for this one
    // graph and put back before any return below.
    const GraphSettings saved = g_graphSystem.settings;
    g_graphSystem.settings.colorBitDepth = request.colorBitDepth;
    g_graphSystem.settings.defaultAlphaChannel = request.alphaChannel;
    g_graphSystem.settings.alphaTest = request.alphaTest;
    g_graphSystem.settings.useTextures = 1;
    // Neither a draw target nor kept in system memory: either would lose the alpha.
    g_graphSystem.settings.drawable = 0;
    g_graphSystem.settings.systemMemory = 0;
    g_graphSystem.settings.forced32BitAlpha = 0;
    // With an edge the graph is twice as wide, glyphs on the left and edges on the right: for a
    // cache width of 256 the graph is 512 wide and the edge half starts at x 256.
    font->cacheGraph =
        CreateGraphDefault(font->cacheWidth * (edge ? 2 : 1), font->cacheHeight);
    font->edgeCacheGraph = edge && font->cacheGraph != -1
                               ? DeriveGraphBody(font->cacheWidth, 0, font->cacheWidth,
                                                 font->cacheHeight, font->cacheGraph)
                               : -1;
    g_graphSystem.settings = saved;
    // Only the 3D side can draw the cache, so a graph that did not land in textures is no use.
    const GraphData* graph = GetGraphData(font->cacheGraph);
    if (!graph || !graph->storage->inTextures || (edge && font->edgeCacheGraph == -1)) {
      DropCacheGraphs(font);
      return -1;
    }
    font->cacheGraphMissing = 0;
    SetGraphDeletionFlag(font->cacheGraph, &font->cacheGraphMissing);
    FillGraphColor(font->cacheGraph, 255, 255, 255, 0);
    // A new graph holds none of the old glyphs, so the lookup must forget them, or strings would
    // be drawn from cells that were never rendered.
    ClearFontCache(handle);
  }
  return 0;
}
