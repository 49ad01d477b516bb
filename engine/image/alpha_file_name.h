// The name of a picture's alpha file: "_a" in front of the last "." of the whole name (folders
// included), or at the end of a name without one. Platform-free.
#pragma once
#include <cstddef>

constexpr std::size_t kAlphaFileNameSize = 260;

// Writes the name into out (kAlphaFileNameSize bytes). False, with out empty, when the name
// does not fit.
bool MakeAlphaFileName(const char* fileName, char (&out)[kAlphaFileNameSize]);
