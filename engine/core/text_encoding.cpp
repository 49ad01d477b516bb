#include "text_encoding.h"

#include <cstring>

#include "utf8.h"

constinit TextSettings g_text = {kTextShiftJis};

int SetTextEncodingBody(int encoding) {
  if (encoding != kTextShiftJis && encoding != kTextUtf8) return -1;
  g_text.encoding = encoding;
  return 0;
}

int GetTextEncodingBody() { return g_text.encoding; }

TextSpan TextInForce(const char* text) {
  return TextSpan{text, text ? std::strlen(text) : 0, g_text.encoding};
}

namespace {

// The platform's answers for the double-byte pages, kept once asked, so that a string drawn every
// frame asks the platform nothing after its first frame: one entry for each byte of 0x80 and
// more, and for each lead byte with every byte after it. 0 is not yet asked (no such character
// reads as 0). Used under the library lock.
// Both pages' lead bytes run from 0x81 to at most 0xFE.
struct CodePageMemo {
  char32_t single[128];
  char32_t pairs[0xFE - 0x81 + 1][256];
};

CodePageMemo g_shiftJisMemo;
CodePageMemo g_koreanMemo;

char32_t RememberedCodePoint(int codePage, const unsigned char* bytes, int length) {
  CodePageMemo* memo = codePage == kCodePageShiftJis ? &g_shiftJisMemo
                       : codePage == kCodePageKorean ? &g_koreanMemo
                                                     : nullptr;
  if (!memo) return CodePageCharToCodePoint(codePage, bytes, length);
  char32_t& kept = length == 1 ? memo->single[bytes[0] - 0x80]
                               : memo->pairs[bytes[0] - 0x81][bytes[1]];
  if (kept == 0) kept = CodePageCharToCodePoint(codePage, bytes, length);
  return kept;
}

}  // namespace

TextChar NextTextChar(const TextSpan& text, std::size_t position) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.bytes) + position;
  const std::size_t left = text.length - position;
  if (text.codePage == kTextUtf8) {
    const Utf8Char c = DecodeUtf8Char(bytes, left);
    return {c.code, c.length};
  }
  // The double-byte pages keep ASCII as it is.
  if (bytes[0] < 0x80) return {bytes[0], 1};
  const DoubleByteChar c = SplitDoubleByteChar(bytes, left, text.codePage);
  if (c.lone) return {kNoCodePoint, 1};
  return {RememberedCodePoint(text.codePage, bytes, c.length), c.length};
}

int TextToUtf16(const TextSpan& text, char16_t* out, std::size_t capacity) {
  std::size_t written = 0;
  bool whole = true;
  ForEachTextChar(text, [&](const TextChar& c) {
    if (!whole) return;
    char16_t units[2];
    const int count = EncodeUtf16(c.code == kNoCodePoint ? kReplacementChar : c.code, units);
    if (written + static_cast<std::size_t>(count) >= capacity) {
      whole = false;
      return;
    }
    for (int i = 0; i < count; ++i) out[written++] = units[i];
  });
  out[written] = 0;
  return whole ? static_cast<int>(written) : -1;
}

namespace {

// Appends a code point in the code page to out; false when it does not fit.
bool PutInCodePage(char32_t code, int codePage, char* out, std::size_t capacity,
                   std::size_t* written) {
  unsigned char bytes[4];
  int count = 0;
  if (codePage == kTextUtf8) {
    count = EncodeUtf8(code, bytes);
  } else if (code < 0x80) {
    bytes[0] = static_cast<unsigned char>(code);
    count = 1;
  } else {
    count = CodePointToCodePageChar(codePage, code, bytes);
    if (count == 0) {
      bytes[0] = '?';
      count = 1;
    }
  }
  if (*written + static_cast<std::size_t>(count) >= capacity) return false;
  std::memcpy(out + *written, bytes, static_cast<std::size_t>(count));
  *written += static_cast<std::size_t>(count);
  return true;
}

}  // namespace

int Utf16ToText(const char16_t* text, int codePage, char* out, std::size_t capacity) {
  std::size_t written = 0;
  bool whole = true;
  for (std::size_t i = 0; text[i] != 0 && whole;) {
    char32_t code = text[i++];
    if (IsHighSurrogate(code) && IsLowSurrogate(text[i]))
      code = JoinSurrogates(code, text[i++]);
    else if (IsHighSurrogate(code) || IsLowSurrogate(code))
      code = kReplacementChar;
    whole = PutInCodePage(code, codePage, out, capacity, &written);
  }
  out[written] = '\0';
  return whole ? static_cast<int>(written) : -1;
}

int ConvertText(const TextSpan& text, int codePage, char* out, std::size_t capacity) {
  std::size_t written = 0;
  bool whole = true;
  ForEachTextChar(text, [&](const TextChar& c) {
    if (!whole) return;
    // Bytes that stand for no character are written as a character that cannot be held.
    if (c.code == kNoCodePoint)
      whole = PutInCodePage(kReplacementChar, codePage, out, capacity, &written);
    else
      whole = PutInCodePage(c.code, codePage, out, capacity, &written);
  });
  out[written] = '\0';
  return whole ? static_cast<int>(written) : -1;
}

const char* TextForLog(const char* text, char (&buffer)[kLogTextBufferSize]) {
  return TextForLog(text, g_text.encoding, buffer);
}

const char* TextForLog(const char* text, int encoding, char (&buffer)[kLogTextBufferSize]) {
  if (encoding == kTextShiftJis || !text) return text;
  ConvertText(TextSpan{text, std::strlen(text), encoding}, kTextShiftJis, buffer, sizeof buffer);
  return buffer;
}
