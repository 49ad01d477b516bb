/*
 * Converts single characters between a Windows code page and code points, going through UTF-16.
 * The way back to bytes checks its result with the forward conversion, so both directions agree on
 * which characters the page holds.
 */
#include <windows.h>

#include "code_page.h"
#include "utf8.h"

char32_t CodePageCharToCodePoint(int codePage, const unsigned char* bytes, int length) {
  WCHAR wide[2] = {};
  const int units =
      MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS,
                          reinterpret_cast<const char*>(bytes), length, wide, 2);
  // Two bytes that are two separate characters give two units that are no surrogate pair, and so
  // fail both tests.
  if (units == 1 && !IsHighSurrogate(wide[0]) && !IsLowSurrogate(wide[0])) return wide[0];
  if (units == 2 && IsHighSurrogate(wide[0]) && IsLowSurrogate(wide[1]))
    return JoinSurrogates(wide[0], wide[1]);
  return kNoCodePoint;
}

int CodePointToCodePageChar(int codePage, char32_t code, unsigned char out[2]) {
  char16_t units[2];
  const int count = EncodeUtf16(code, units);
  // A replacement character that was not asked for means the code point has no UTF-16 form.
  if (code != kReplacementChar && units[0] == kReplacementChar) return 0;
  char bytes[4] = {};
  BOOL usedDefault = FALSE;
  const int length = WideCharToMultiByte(static_cast<UINT>(codePage), 0,
                                         reinterpret_cast<const WCHAR*>(units), count, bytes,
                                         sizeof bytes, nullptr, &usedDefault);
  if (length < 1 || length > 2 || usedDefault) return 0;
  // A best fit (é written as e) comes back as another character: it is no character of the page.
  if (CodePageCharToCodePoint(codePage, reinterpret_cast<unsigned char*>(bytes), length) != code)
    return 0;
  // Both bytes are written even for length 1, the second then being 0.
  out[0] = static_cast<unsigned char>(bytes[0]);
  out[1] = static_cast<unsigned char>(bytes[1]);
  return length;
}
