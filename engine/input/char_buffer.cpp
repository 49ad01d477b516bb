/*
 * Keeps typed characters as bytes in one global ring until TakeChar hands them out one byte per
 * call. UTF-16 units enter through PutTypedUnit, which joins surrogate pairs across calls, and
 * then PutTypedCharacter, which encodes them and stores each byte with PutChar; control keys reach
 * PutChar through the key table. Equal positions mean empty, so one slot stays unused to tell a
 * full ring from an empty one.
 */
#include "input/char_buffer.h"

#include <cstring>

#include "core/log.h"
#include "core/text_encoding.h"
#include "core/utf8.h"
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

namespace {

// The room left: the ring holds one byte less than its size.
int CharBufferRoom(const CharBuffer& buffer) {
  // The size is added before the remainder because the write position may have wrapped below the
  // read position: read 1020 and write 5 give 10 bytes used and 1014 free.
  const int used = (buffer.writePosition - buffer.readPosition + kCharBufferSize) % kCharBufferSize;
  return kCharBufferSize - 1 - used;
}

int PutTypedCharacter(char32_t code) {
  unsigned char bytes[4];
  int count = 0;
  if (g_text.encoding == kTextUtf8) {
    count = EncodeUtf8(code, bytes);
  } else if (code < 0x80) {
    bytes[count++] = static_cast<unsigned char>(code);
  } else {
    count = CodePointToCodePageChar(kTextShiftJis, code, bytes);
    if (count == 0) bytes[count++] = '?';
  }
  // Checked before the first byte goes in, because PutChar tests only for one byte and could leave
  // half a character behind.
  if (CharBufferRoom(g_charBuffer) < count) return -1;
  for (int i = 0; i < count; ++i) PutChar(bytes[i]);
  return 0;
}

}  // namespace

int PutTypedUnit(char16_t unit) {
  const char16_t high = g_charBuffer.highSurrogate;
  // Cleared before the unit is examined, so a stored half is used once at most.
  g_charBuffer.highSurrogate = 0;
  if (IsHighSurrogate(unit)) {
    const int result = high ? PutTypedCharacter(kReplacementChar) : 0;
    g_charBuffer.highSurrogate = unit;
    return result;
  }
  if (IsLowSurrogate(unit))
    return PutTypedCharacter(high ? JoinSurrogates(high, unit) : kReplacementChar);
  const int result = high ? PutTypedCharacter(kReplacementChar) : 0;
  return PutTypedCharacter(unit) == -1 ? -1 : result;
}

void PutControlKeyChar(int virtualKey) {
  if (CharBufferFull(g_charBuffer)) return;
  const int character = ControlKeyCharacter(virtualKey);
  if (character >= 0) PutChar(character);
}

int TakeChar() {
  if (g_charBuffer.readPosition == g_charBuffer.writePosition) return 0;
  const int ch = g_charBuffer.bytes[g_charBuffer.readPosition];
  if (++g_charBuffer.readPosition == kCharBufferSize) g_charBuffer.readPosition = 0;
  return ch;
}

int ClearChars() {
  g_charBuffer.readPosition = g_charBuffer.writePosition;
  g_charBuffer.highSurrogate = 0;
  return 0;
}
