// The library's text as the platform's wide calls take it: UTF-16 in wchar_t, which is 16 bits on
// Windows. Windows builds only.
#pragma once
#include <cstddef>

#include "text_encoding.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide calls take UTF-16");

constexpr std::size_t kWidePathSize = 1024;

// The span as UTF-16 in out, zero-ended; false when it does not fit whole.
template <std::size_t N>
bool WideTextOf(const TextSpan& text, wchar_t (&out)[N]) {
  return TextToUtf16(text, reinterpret_cast<char16_t*>(out), N) != -1;
}

// A file name of the program as the wide file calls take it: UTF-8 under that setting; under
// Shift-JIS as the ANSI file calls would read it (the file APIs' code page), so that either call
// opens the same file. False when it does not fit. The second form reads a name kept from when
// another encoding was in force.
bool WideFileNameOf(const char* name, wchar_t (&out)[kWidePathSize]);
bool WideFileNameIn(const char* name, int encoding, wchar_t (&out)[kWidePathSize]);
