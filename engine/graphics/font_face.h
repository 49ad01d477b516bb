// The GDI font of a face: made with CreateFontW, and held to the face it names. GDI itself makes
// a font for any name, of whatever face it picks (one of the character set asked for comes first,
// whatever the name), so a named face is looked for among the families the system and
// LoadFontFile have and among the system's substitute names, and asked for again without the
// character set when GDI picked another. Windows builds only.
#pragma once
#include <windows.h>

// What was made: the font (null when none could be, or when a named face is not there, which
// `missing` tells) and the face GDI chose for it.
struct GdiFontChoice {
  HFONT font;
  bool missing;
  wchar_t chosen[LF_FACESIZE];
};

// face empty: the system's default face for the character set index (0 any, 1 Shift-JIS,
// 2 Hangul).
GdiFontChoice MakeGdiFont(const wchar_t* face, int size, int thickness, int charSetIndex);
