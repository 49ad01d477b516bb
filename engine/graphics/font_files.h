// Fonts that come with the program: the faces of a TrueType or OpenType file (.ttf, .otf, .ttc),
// or of such a file's bytes in memory, made available to CreateFontToHandle for this process
// alone, until EndSystem takes them away again. Windows builds only; runs under the library lock.
#pragma once

constexpr int kFontFileSlots = 64;

// The bodies of the public LoadFontFile (a file name in the text encoding in force) and
// LoadFontFromMemory: the number of faces added, or -1 with a line in the log.
int LoadFontFileBody(const char* fileName);
int LoadFontFromMemoryBody(const void* bytes, int size);
// Takes back every face added.
void RemoveLoadedFonts();
