// The character buffer the window procedure fills with typed characters: a ring of 1025 bytes.
// Platform-free.
#pragma once

constexpr int kCharBufferSize = 1025;

struct CharBuffer {
  unsigned char bytes[kCharBufferSize];
  int readPosition;   // 0 to 1024
  int writePosition;  // 0 to 1024; wraps from 1025 to 0
};

extern CharBuffer g_charBuffer;

// Full when the next write would meet the read position: write + 1 == read, or read at 0 with
// write at 1024.
bool CharBufferFull(const CharBuffer& buffer);

// Clears the buffer and both positions, with its log lines.
int InitCharBuffer();
// Appends one byte; -1 when the buffer is full, else 0.
int PutChar(int ch);
// The oldest character not yet taken, or 0 when there is none.
int TakeChar();
// Forgets the characters not yet taken.
int ClearChars();
// A key went down: when the buffer has room, the control keys (delete and the arrows) put their
// character.
void PutControlKeyChar(int virtualKey);
