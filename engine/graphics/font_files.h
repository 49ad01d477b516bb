// Fonts that come with the program: the faces of a TrueType or OpenType file (.ttf, .otf, .ttc),
// or of such a file's bytes in memory, made available to CreateFontToHandle for this process
// alone, until EndSystem takes them away again. Windows builds only; runs under the library lock.
#pragma once
#include <windows.h>

constexpr int kFontFileSlots = 64;

// The platform's private font resources, as a table so that what is added and taken back can be
// followed where the platform itself cannot tell (Wine keeps a block of memory's faces after
// RemoveFontMemResourceEx).
struct FontResourceOps {
  int (*addFile)(const wchar_t* fileName);  // faces added, 0 for none
  int (*removeFile)(const wchar_t* fileName);
  HANDLE (*addMemory)(void* bytes, DWORD size, DWORD* faces);  // null for none
  int (*removeMemory)(HANDLE memory);
};
// The GDI calls; tests may put others in their place.
extern FontResourceOps g_fontResourceOps;
extern const FontResourceOps kGdiFontResourceOps;

// The bodies of the public LoadFontFile (a file name in the text encoding in force, kept whole so
// that the same file is taken back whatever the folder then) and LoadFontFromMemory: the number
// of faces added, or -1 with a line in the log.
int LoadFontFileBody(const char* fileName);
int LoadFontFromMemoryBody(const void* bytes, int size);
// Takes back every face added.
void RemoveLoadedFonts();
