// The character buffer the window procedure fills with typed characters: a ring of 1025 bytes.
// Platform-free; the bytes follow the text encoding in force (core/text_encoding.h).
#pragma once

constexpr int kCharBufferSize = 1025;

struct CharBuffer {
  unsigned char bytes[kCharBufferSize];
  int readPosition;   // 0 to 1024
  int writePosition;  // 0 to 1024; wraps from 1025 to 0
  char16_t highSurrogate;  // the first half of a pair typed, waiting for its second; 0 none
};

extern CharBuffer g_charBuffer;

// Full when the next write would meet the read position: write + 1 == read, or read at 0 with
// write at 1024.
bool CharBufferFull(const CharBuffer& buffer);

// Clears the buffer and both positions, with its log lines.
int InitCharBuffer();
// Appends one byte; -1 when the buffer is full, else 0.
int PutChar(int ch);
// A character typed, as the window's character message gives it: one UTF-16 unit, a character
// past U+FFFF as its two surrogates in turn. Its bytes in the text encoding in force go in all
// together or, when the buffer has no room for all of them, not at all (-1); a character
// Shift-JIS cannot hold goes in as "?". A surrogate without its other half is U+FFFD.
int PutTypedUnit(char16_t unit);
// The oldest character not yet taken, or 0 when there is none.
int TakeChar();
// Forgets the characters not yet taken.
int ClearChars();
// A key went down: when the buffer has room, the control keys (delete and the arrows) put their
// character.
void PutControlKeyChar(int virtualKey);
