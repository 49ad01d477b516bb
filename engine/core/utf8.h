// The Unicode forms the library reads and writes: UTF-8, which programs may pass their text in,
// and UTF-16, which the platform's wide calls take. Platform-free.
#pragma once
#include <cstddef>

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

// One character read from UTF-8: its code point and the bytes it took (1 to 4).
struct Utf8Char {
  char32_t code;
  int length;
};

// Reads the character at the start of the `length` bytes (at least 1), never past them. A
// sequence that is not well-formed UTF-8 (a lone continuation byte, an over-long form, a
// surrogate, a code point past U+10FFFF, a sequence cut short by a byte that cannot continue it
// or by the end) is U+FFFD, taking the longest start of a well-formed sequence it has (at least
// its first byte), so that each bad sequence gives one U+FFFD and the next character is read from
// the byte that broke it.
Utf8Char DecodeUtf8Char(const unsigned char* bytes, std::size_t length);

// The UTF-8 bytes of a code point (1 to 4) written to out; a surrogate or a value past U+10FFFF
// is written as U+FFFD.
int EncodeUtf8(char32_t code, unsigned char out[4]);
// The UTF-16 units of a code point (1, or 2 for a surrogate pair) written to out; a surrogate or
// a value past U+10FFFF is written as U+FFFD.
int EncodeUtf16(char32_t code, char16_t out[2]);

inline bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
inline char32_t JoinSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}
