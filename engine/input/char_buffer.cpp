/*
 * Queues typed bytes in one shared ring. PutChar and PutControlKeyChar add at the write position,
 * and TakeChar removes at the read position. Equal positions mean empty, so one slot stays unused
 * and at most 1024 bytes can wait.
 */
#include "input/char_buffer.h"

#include <cstring>

#include "core/log.h"
#include "input/key_tables.h"

CharBuffer g_charBuffer;

bool CharBufferFull(const CharBuffer& buffer) {
  return buffer.writePosition + 1 == buffer.readPosition ||
         (buffer.readPosition == 0 && buffer.writePosition == kCharBufferSize - 1);
}

int InitCharBuffer() {
  WriteLog("文字コードバッファの初期化を行います... ");
  std::memset(&g_charBuffer, 0, sizeof g_charBuffer);
  WriteLog("完了しました\n");
  return 0;
}

int PutChar(int ch) {
  if (CharBufferFull(g_charBuffer)) return -1;
  g_charBuffer.bytes[g_charBuffer.writePosition] = static_cast<unsigned char>(ch);
  if (++g_charBuffer.writePosition == kCharBufferSize) g_charBuffer.writePosition = 0;
  return 0;
}

void PutControlKeyChar(int virtualKey) {
  if (CharBufferFull(g_charBuffer)) return;
  const int character = ControlKeyCharacter(virtualKey);
  // The -1 of an ordinary key must not reach PutChar, whose cast would store it as 255.
  if (character >= 0) PutChar(character);
}

int TakeChar() {
  if (g_charBuffer.readPosition == g_charBuffer.writePosition) return 0;
  const int ch = g_charBuffer.bytes[g_charBuffer.readPosition];
  if (++g_charBuffer.readPosition == kCharBufferSize) g_charBuffer.readPosition = 0;
  return ch;
}

int ClearChars() {
  // The bytes stay in place but count as taken.
  g_charBuffer.readPosition = g_charBuffer.writePosition;
  return 0;
}
