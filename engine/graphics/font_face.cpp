#include "graphics/font_face.h"

namespace {

constexpr int kCharSets[3] = {DEFAULT_CHARSET, SHIFTJIS_CHARSET, HANGEUL_CHARSET};

HFONT CreateGdiFont(const wchar_t* face, int size, int thickness, int charSet, int precision) {
  return CreateFontW(size, 0, 0, 0, thickness * 100, FALSE, FALSE, FALSE,
                     static_cast<DWORD>(charSet), static_cast<DWORD>(precision),
                     CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, FIXED_PITCH, face);
}

void FaceOf(HFONT font, wchar_t (&face)[LF_FACESIZE]) {
  face[0] = L'\0';
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, font);
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  DeleteDC(dc);
}

int CALLBACK NoteFamily(const LOGFONTW* found, const TEXTMETRICW*, DWORD, LPARAM family) {
  lstrcpynW(reinterpret_cast<wchar_t*>(family), found->lfFaceName, LF_FACESIZE);
  return 0;
}

// The name the system lists the family by (a request may use another of its names), or empty
// when no family of the system's or of LoadFontFile's answers to the face.
void FamilyOf(const wchar_t* face, wchar_t (&family)[LF_FACESIZE]) {
  family[0] = L'\0';
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
  EnumFontFamiliesExW(dc, &wanted, NoteFamily, reinterpret_cast<LPARAM>(family), 0);
  DeleteDC(dc);
}

// Whether the system stands another face in for the name (its FontSubstitutes).
bool IsSubstituteName(const wchar_t* face) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  const bool found = RegQueryValueExW(key, face, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

bool SameFace(const wchar_t* a, const wchar_t* b) { return a[0] && lstrcmpiW(a, b) == 0; }

}  // namespace

GdiFontChoice MakeGdiFont(const wchar_t* face, int size, int thickness, int charSetIndex) {
  GdiFontChoice choice{};
  const int charSet = kCharSets[charSetIndex];
  const auto take = [&](HFONT font) {
    choice.font = font;
    if (font) FaceOf(font, choice.chosen);
    return choice;
  };
  if (!face[0]) {
    HFONT font = CreateGdiFont(nullptr, size, thickness, charSet, OUT_DEFAULT_PRECIS);
    return take(font ? font
                     : CreateGdiFont(nullptr, size, thickness, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS));
  }
  wchar_t family[LF_FACESIZE];
  FamilyOf(face, family);
  if (!family[0]) {
    if (!IsSubstituteName(face)) {
      choice.missing = true;
      return choice;
    }
    // A name the system stands another face in for: the face it stands in is the font.
    return take(CreateGdiFont(face, size, thickness, charSet, OUT_DEFAULT_PRECIS));
  }
  // The character set asked for; the face's own; and once more under another output precision,
  // because a font mapper may keep the face it picked for a request made before the face was
  // added (Wine does), and the precision is part of what it keys that on.
  const struct {
    int charSet, precision;
  } attempts[] = {{charSet, OUT_DEFAULT_PRECIS},
                  {DEFAULT_CHARSET, OUT_DEFAULT_PRECIS},
                  {DEFAULT_CHARSET, OUT_TT_PRECIS}};
  for (const auto& attempt : attempts) {
    HFONT font = CreateGdiFont(face, size, thickness, attempt.charSet, attempt.precision);
    if (!font) continue;
    wchar_t chosen[LF_FACESIZE];
    FaceOf(font, chosen);
    if (SameFace(chosen, face) || SameFace(chosen, family)) return take(font);
    DeleteObject(font);
  }
  // The family is there, yet GDI gives another face for it: the font is the one GDI gives.
  return take(CreateGdiFont(face, size, thickness, charSet, OUT_DEFAULT_PRECIS));
}
