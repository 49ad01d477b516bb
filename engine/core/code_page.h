// What the text module needs of the platform: the tables of the double-byte code pages (932 and
// 949). The Windows back end asks MultiByteToWideChar and WideCharToMultiByte, the host back end
// iconv.
#pragma once

constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

// The code point of a character of the code page (1 or 2 bytes, as SplitDoubleByteChar takes
// them), or kNoCodePoint when the code page has none for those bytes.
char32_t CodePageCharToCodePoint(int codePage, const unsigned char* bytes, int length);
// The code page's bytes for a code point (1 or 2, written to out), or 0 when it cannot hold the
// character; a character that would only come back as another one counts as one it cannot hold.
int CodePointToCodePageChar(int codePage, char32_t code, unsigned char out[2]);
