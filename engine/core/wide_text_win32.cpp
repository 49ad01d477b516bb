/*
 * Converts file names to zero-ended UTF-16, with the encoding in force or a given one.
 */
#include <windows.h>

#include <cstring>

#include "wide_text.h"

bool WideFileNameOf(const char* name, wchar_t (&out)[kWidePathSize]) {
  return WideFileNameIn(name, g_text.encoding, out);
}

bool WideFileNameIn(const char* name, int encoding, wchar_t (&out)[kWidePathSize]) {
  if (encoding == kTextUtf8) return WideTextOf(TextSpan{name, std::strlen(name), kTextUtf8}, out);
  const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  // Length -1 takes in the ending zero, so an empty name returns 1 and only failure gives 0.
  return MultiByteToWideChar(codePage, 0, name, -1, out, kWidePathSize) != 0;
}
