// Text in any language through the fonts' glyph caches: strings walked by character in the
// encoding in force, drawn and measured by code point as the platform itself draws them, bytes
// that are no character drawn as the font's missing glyph without swallowing the byte after
// them; faces held to the name asked for, and fonts loaded from files. The DIB cache here, the
// texture cache with Direct3D up (TextTest3D).
//
// Literals are Shift-JIS (the build's execution character set) unless written u8"" or u"".
#include <gtest/gtest.h>
#include <usp10.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/text_encoding.h"
#include "core/utf8.h"
#include "direct3d_fixture.h"
#include "draw3d/direct3d.h"
#include "display_fixture.h"
#include "graphics/draw_settings.h"
#include "graphics/draw_target.h"
#include "graphics/font.h"
#include "graphics/font_files.h"
#include "image/color_format.h"
#include "pelto.h"
#include "surface_pixels.h"

namespace {

constexpr int kAreaW = 400;
constexpr int kAreaH = 48;

const char* U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A file beside the test program.
std::string BesideTheProgram(const char* name) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string file(path);
  return file.substr(0, file.find_last_of("\\/") + 1) + name;
}

// Where text of one colour landed: one flag a pixel over the area.
struct Ink {
  std::vector<bool> on = std::vector<bool>(kAreaW * kAreaH);
  bool operator()(int x, int y) const { return on[y * kAreaW + x]; }
  int Count() const { return static_cast<int>(std::count(on.begin(), on.end(), true)); }
  // The first pixel where two differ, as "x,y", or "" when they are the same.
  std::string FirstDifference(const Ink& other) const {
    for (int y = 0; y < kAreaH; ++y)
      for (int x = 0; x < kAreaW; ++x)
        if ((*this)(x, y) != other(x, y)) return std::to_string(x) + "," + std::to_string(y);
    return "";
  }
};

// The platform's own rendering of text in a font's GDI font: white on black in a 32-bit DIB.
class PlatformText {
 public:
  explicit PlatformText(HFONT font) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kAreaW;
    info.bmiHeader.biHeight = -kAreaH;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                               nullptr, 0);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    oldFont_ = SelectObject(dc_, font);
    SetTextColor(dc_, RGB(255, 255, 255));
    SetBkMode(dc_, TRANSPARENT);
    std::memset(bits_, 0, kAreaW * kAreaH * 4);
  }
  ~PlatformText() {
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // UTF-16 units with their top-left at (x, y), as ExtTextOutW puts them.
  void Put(int x, int y, const std::u16string& units, UINT options = 0) {
    ExtTextOutW(dc_, x, y, options, nullptr, reinterpret_cast<const wchar_t*>(units.data()),
                static_cast<UINT>(units.size()), nullptr);
    GdiFlush();
  }
  Ink Read() const {
    Ink ink;
    for (int i = 0; i < kAreaW * kAreaH; ++i) ink.on[i] = (bits_[i] & 0xFFFFFF) != 0;
    return ink;
  }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ oldBitmap_, oldFont_;
  std::uint32_t* bits_ = nullptr;
};

class TextTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
    Clear();
  }
  void TearDown() override {
    for (int font : fonts_) RemoveFontHandle(font);
    RemoveLoadedFonts();
    g_fontResourceOps = kGdiFontResourceOps;
    SetTextEncodingBody(kTextShiftJis);
    DisplayTest::TearDown();
  }

  // A plain font (type 0) of the face, -1 when it cannot be made.
  int MakeFont(const char* face, int size = 20, int charSet = -1) {
    const int font = CreateFontToHandleBody(face, size, -1, 0, charSet, -1, -1, -1);
    if (font != -1) fonts_.push_back(font);
    return font;
  }
  static std::string Face(int font) {
    char face[128] = "";
    return QueryFontFaceBody(font, face, sizeof face) >= 0 ? face : "(none)";
  }
  static void Clear() {
    FlushDrawing3D();
    ASSERT_TRUE(FillSurfacePixels(g_display.back, 0, 0, kAreaW, kAreaH,
                                  [](int, int) { return MakeColorBody(0, 0, 0); }));
  }
  // The program's text drawn white at (x, y) of a cleared area, and where it landed.
  static Ink Drawn(int x, int y, const char* text, int font) {
    Clear();
    EXPECT_EQ(PutStringWithFontBody(x, y, text, MakeColorBody(255, 255, 255), font, 0, 0), 0);
    FlushDrawing3D();
    const SurfacePixels after = ReadSurface(g_display.back);
    const std::uint32_t white = MakeColorBody(255, 255, 255);
    Ink ink;
    for (int py = 0; py < kAreaH; ++py)
      for (int px = 0; px < kAreaW; ++px) ink.on[py * kAreaW + px] = after(px, py) == white;
    return ink;
  }

  // Under UTF-8, each text in its face matches the platform's own rendering of its characters,
  // each put where the library's measured widths put it; the widths grow with every character.
  void ExpectTheLanguagesAsThePlatformDrawsThem() {
    const struct Case {
      const char* face;
      const char8_t* text;
      std::u16string units;
    } cases[] = {
        {"DejaVu Sans", u8"Café", u"Caf\u00E9"},
        {"DejaVu Sans", u8"Ελλάδα", u"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1"},
        {"DejaVu Sans", u8"Привет", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
        {"IPAGothic", u8"日本語", u"\u65E5\u672C\u8A9E"},
        {"NanumGothic", u8"한국어", u"\uD55C\uAD6D\uC5B4"},
    };
    ASSERT_EQ(SetTextEncodingBody(kTextUtf8), 0);
    constexpr int kX = 12;
    constexpr int kY = 8;
    for (const Case& c : cases) {
      const char* text = U8(c.text);
      SCOPED_TRACE(c.face);
      const int font = MakeFont(c.face);
      ASSERT_NE(font, -1);
      // The face asked for, not one of the character set's in its place.
      EXPECT_EQ(Face(font), c.face);
      PlatformText reference(GetFontData(font)->font);
      int pen = 0;
      std::size_t offset = 0;
      for (char16_t unit : c.units) {
        reference.Put(kX + pen, kY, std::u16string(1, unit));
        offset += static_cast<std::size_t>(
            DecodeUtf8Char(reinterpret_cast<const unsigned char*>(text) + offset, 8).length);
        const int width = MeasureStringWidthBody(std::string(text, offset).c_str(), font);
        EXPECT_GT(width, pen) << "after " << offset << " bytes";
        pen = width;
      }
      const Ink drawn = Drawn(kX, kY, text, font);
      EXPECT_GT(drawn.Count(), 40);
      EXPECT_EQ(drawn.FirstDifference(reference.Read()), "");
    }
    // The same characters from Shift-JIS bytes draw the same.
    const int font = MakeFont("IPAGothic");
    const Ink fromUtf8 = Drawn(kX, kY, U8(u8"日本語"), font);
    ASSERT_EQ(SetTextEncodingBody(kTextShiftJis), 0);
    EXPECT_EQ(Drawn(kX, kY, "日本語", font).FirstDifference(fromUtf8), "");
  }

  std::vector<int> fonts_;
};

class TextTest3D : public With3D<TextTest> {
 protected:
  void SetUp() override {
    With3D::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(TextureFontCacheUsable(), 1);
  }
};

TEST_F(TextTest, TheLanguagesDrawFromTheDibCacheAsThePlatformDrawsThem) {
  ExpectTheLanguagesAsThePlatformDrawsThem();
  for (int font : fonts_) EXPECT_EQ(GetFontData(font)->textureCache, 0);
}

TEST_F(TextTest3D, TheLanguagesDrawFromTheTextureCacheAsThePlatformDrawsThem) {
  ExpectTheLanguagesAsThePlatformDrawsThem();
  for (int font : fonts_) EXPECT_EQ(GetFontData(font)->textureCache, 1);
}

// "Caf\xE9 des": 0xE9 is a lead byte of Shift-JIS, but the space after it is no trail byte, so it
// is a character of its own and the space and "des" stay. Every character added widens the text.
TEST_F(TextTest, ALeadByteWithoutItsTrailByteSwallowsNothing) {
  const char* line = "Caf\xE9 des";
  for (int charSet : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "character set " << charSet);
    const int font = MakeFont(nullptr, 16, charSet);
    ASSERT_NE(font, -1);
    int previous = 0;
    for (std::size_t length = 1; length <= std::strlen(line); ++length) {
      const std::string part(line, length);
      const int width = MeasureStringWidthBody(part.c_str(), font);
      EXPECT_GT(width, previous) << '"' << part << '"';
      previous = width;
    }
    // The text after the lone lead byte draws as it would alone, where it belongs.
    const int head = MeasureStringWidthBody("Caf\xE9", font);
    Ink whole = Drawn(0, 0, line, font);
    Ink tail = Drawn(head, 0, " des", font);
    for (int y = 0; y < kAreaH; ++y)
      for (int x = 0; x < head; ++x) whole.on[y * kAreaW + x] = false;
    EXPECT_GT(tail.Count(), 20);
    EXPECT_EQ(whole.FirstDifference(tail), "");
  }
}

// A character the font lacks, Shift-JIS bytes that are no character and a bad UTF-8 sequence
// each draw the font's own missing glyph (U+FFFD for bad UTF-8, which this font lacks as well),
// one for each, neither nothing nor their neighbour.
TEST_F(TextTest, WhatTheFontCannotDrawIsItsMissingGlyph) {
  const int font = MakeFont("IPAGothic");
  ASSERT_NE(font, -1);
  PlatformText reference(GetFontData(font)->font);
  const WORD missing = 0;
  ExtTextOutW(reference.dc(), 4, 4, ETO_GLYPH_INDEX, nullptr,
              reinterpret_cast<const wchar_t*>(&missing), 1, nullptr);
  GdiFlush();
  const Ink glyph = reference.Read();
  ASSERT_GT(glyph.Count(), 20);
  const int width = MeasureStringWidthBody("\x83", font);
  ASSERT_GT(width, 0);

  EXPECT_EQ(Drawn(4, 4, "\x83", font).FirstDifference(glyph), "");    // a lead byte at the end
  EXPECT_EQ(Drawn(4, 4, "\xA0", font).FirstDifference(glyph), "");    // no character of 932
  ASSERT_EQ(SetTextEncodingBody(kTextUtf8), 0);
  EXPECT_EQ(Drawn(4, 4, U8(u8"\u0E01"), font).FirstDifference(glyph), "");  // Thai
  EXPECT_EQ(Drawn(4, 4, "\xE6\x97", font).FirstDifference(glyph), "");  // 日 cut short
  EXPECT_EQ(MeasureStringWidthBody("a\x80\x80z", font),
            MeasureStringWidthBody("az", font) + 2 * width);  // one for each bad byte
}

TEST_F(TextTest, NamedFacesAreTheFaceNamedOrRefused) {
  ASSERT_EQ(SetTextEncodingBody(kTextUtf8), 0);
  struct Case {
    const char* asked;
    const char* face;
  } const cases[] = {
      {"DejaVu Sans", "DejaVu Sans"},  // the character set alone would give a Japanese face
      {"ipagothic", "IPAGothic"},
      {U8(u8"IPAゴシック"), U8(u8"IPAゴシック")},  // by its Japanese name
      {"NanumGothic", "NanumGothic"},
  };
  for (const Case& c : cases) {
    const int font = MakeFont(c.asked);
    ASSERT_NE(font, -1) << c.asked;
    EXPECT_EQ(Face(font), c.face);
  }
  EXPECT_NE(Face(MakeFont(nullptr)), "");

  EXPECT_EQ(MakeFont("No Such Face At All"), -1);
  EXPECT_TRUE(LinesInOrder(ReadLogLines(), {"指定のフォント No Such Face At All はありません"}));
  // A face in the log's Shift-JIS, "?" for what it cannot hold.
  const char* latin = U8(u8"Nulle Fonte Ça");
  EXPECT_EQ(MakeFont(latin), -1);
  EXPECT_TRUE(LinesInOrder(ReadLogLines(), {"指定のフォント Nulle Fonte ?a はありません"}));

  // The face in the encoding in force; a buffer too small is left as it is.
  const int font = MakeFont(U8(u8"IPAゴシック"));
  char face[64];
  EXPECT_EQ(QueryFontFaceBody(font, face, sizeof face), 15);
  EXPECT_STREQ(face, U8(u8"IPAゴシック"));
  ASSERT_EQ(SetTextEncodingBody(kTextShiftJis), 0);
  EXPECT_EQ(QueryFontFaceBody(font, face, sizeof face), 11);
  EXPECT_STREQ(face, "IPAゴシック");
  std::strcpy(face, "kept");
  EXPECT_EQ(QueryFontFaceBody(font, face, 11), -1);
  EXPECT_STREQ(face, "kept");
  EXPECT_EQ(QueryFontFaceBody(font, nullptr, 64), -1);
  EXPECT_EQ(QueryFontFaceBody(font, face, 0), -1);
  EXPECT_EQ(QueryFontFaceBody(-5, face, 64), -1);
}

// A face that nothing installed is there once its file is loaded, draws its own glyphs, and is
// gone again once the loaded fonts are taken back. A file that is missing or no font is refused.
TEST_F(TextTest, AFontFileMakesItsFacesAvailableUntilTakenBack) {
  const std::string file = BesideTheProgram("ComicNeue-Regular.otf");
  EXPECT_EQ(MakeFont("Comic Neue"), -1);
  ASSERT_EQ(LoadFontFileBody(file.c_str()), 1);
  const int font = MakeFont("Comic Neue");
  ASSERT_NE(font, -1);
  EXPECT_EQ(Face(font), "Comic Neue");
  const int other = MakeFont("DejaVu Sans");
  const Ink comic = Drawn(4, 4, "Hello", font);
  EXPECT_GT(comic.Count(), 40);
  EXPECT_NE(comic.FirstDifference(Drawn(4, 4, "Hello", other)), "");

  RemoveLoadedFonts();
  EXPECT_EQ(MakeFont("Comic Neue"), -1);

  EXPECT_EQ(LoadFontFileBody(BesideTheProgram("no such font.otf").c_str()), -1);
  EXPECT_EQ(LoadFontFileBody(BesideTheProgram("pelto_tests.exe").c_str()), -1);
  EXPECT_EQ(LoadFontFileBody(nullptr), -1);
  EXPECT_TRUE(LinesInOrder(ReadLogLines(), {"が開けないかフォントではありません"}));
}

// A font in memory: its bytes may go once it is loaded. Characters past U+FFFF are found through
// their surrogate pair and draw the glyph Uniscribe draws for them, not the missing one.
TEST_F(TextTest, AFontFromMemoryDrawsCharactersPastTheBasicPlane) {
  std::ifstream in(BesideTheProgram("Symbola.ttf"), std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 1000u);
  ASSERT_EQ(LoadFontFromMemoryBody(bytes.data(), static_cast<int>(bytes.size())), 1);
  std::fill(bytes.begin(), bytes.end(), '\0');
  EXPECT_EQ(LoadFontFromMemoryBody(bytes.data(), static_cast<int>(bytes.size())), -1);
  EXPECT_EQ(LoadFontFromMemoryBody(nullptr, 10), -1);
  const int font = MakeFont("Symbola", 28);
  ASSERT_NE(font, -1);

  ASSERT_EQ(SetTextEncodingBody(kTextUtf8), 0);
  const Ink smile = Drawn(4, 4, U8(u8"\U0001F600"), font);
  EXPECT_GT(smile.Count(), 40);
  EXPECT_NE(smile.FirstDifference(Drawn(4, 4, U8(u8"\U0010FFFD"), font)), "");  // missing
  // The platform's own: Uniscribe shapes the pair into the font's glyph and draws it.
  PlatformText reference(GetFontData(font)->font);
  const wchar_t pair[] = L"\U0001F600";
  SCRIPT_STRING_ANALYSIS analysis = nullptr;
  ASSERT_EQ(ScriptStringAnalyse(reference.dc(), pair, 2, 8, -1, SSA_GLYPHS, 0, nullptr, nullptr,
                                nullptr, nullptr, nullptr, &analysis),
            S_OK);
  ScriptStringOut(analysis, 4, 4, 0, nullptr, 0, 0, FALSE);
  ScriptStringFree(&analysis);
  GdiFlush();
  EXPECT_EQ(smile.FirstDifference(reference.Read()), "");
}

// What is taken back is what was added: a file by the whole name it was added under, a block of
// memory by its handle (the platform's own forgetting of a block is not seen under Wine).
TEST_F(TextTest, LoadedFontsAreTakenBackAsTheyWereAdded) {
  static std::vector<std::wstring> files;
  static std::vector<HANDLE> blocks;
  files.clear();
  blocks.clear();
  g_fontResourceOps = FontResourceOps{
      [](const wchar_t* name) {
        files.push_back(std::wstring(L"+") + name);
        return 2;
      },
      [](const wchar_t* name) {
        files.push_back(std::wstring(L"-") + name);
        return 2;
      },
      [](void*, DWORD, DWORD* faces) {
        *faces = 1;
        blocks.push_back(reinterpret_cast<HANDLE>(blocks.size() + 0x100));
        return blocks.back();
      },
      [](HANDLE block) {
        blocks.push_back(block);
        return 1;
      }};
  EXPECT_EQ(LoadFontFileBody("fonts\\a.ttf"), 2);
  const char block[4] = {};
  EXPECT_EQ(LoadFontFromMemoryBody(block, 4), 1);
  RemoveLoadedFonts();
  RemoveLoadedFonts();  // nothing is taken back twice
  wchar_t folder[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, folder);
  const std::wstring whole = std::wstring(folder) + L"\\fonts\\a.ttf";
  EXPECT_EQ(files, (std::vector<std::wstring>{L"+" + whole, L"-" + whole}));
  EXPECT_EQ(blocks, (std::vector<HANDLE>{reinterpret_cast<HANDLE>(0x100),
                                         reinterpret_cast<HANDLE>(0x100)}));
}

}  // namespace
