// The double-byte code pages the library's text may be in: Shift-JIS (code page 932) and, for
// fonts of the Korean character set, code page 949. A character is one byte, or a lead byte and
// the trail byte after it. Platform-free.
#pragma once
#include <cstddef>

constexpr int kCodePageShiftJis = 932;
constexpr int kCodePageKorean = 949;

bool IsDoubleByteLead(unsigned char byte, int codePage);
bool IsDoubleByteTrail(unsigned char byte, int codePage);

// The bytes the character at the start of the `length` bytes (at least 1) takes: 2 for a lead
// byte followed by a trail byte, else 1. A lead byte whose next byte is no trail byte (or that
// ends the bytes) is a character of its own: `lone` is set, and the next byte is read on its own.
struct DoubleByteChar {
  int length;
  bool lone;
};
DoubleByteChar SplitDoubleByteChar(const unsigned char* bytes, std::size_t length, int codePage);
