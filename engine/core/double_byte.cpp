/*
 * Splits double-byte text by byte ranges alone, without asking whether the code page has a
 * character for the pair; a code page other than kCodePageKorean gets the Shift-JIS ranges.
 */
#include "double_byte.h"

bool IsDoubleByteLead(unsigned char byte, int codePage) {
  if (codePage == kCodePageKorean) return byte >= 0x81 && byte <= 0xFE;
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsDoubleByteTrail(unsigned char byte, int codePage) {
  if (codePage == kCodePageKorean)
    return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) ||
           (byte >= 0x81 && byte <= 0xFE);
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

DoubleByteChar SplitDoubleByteChar(const unsigned char* bytes, std::size_t length, int codePage) {
  if (!IsDoubleByteLead(bytes[0], codePage)) return {1, false};
  // The length test comes first, so a lead byte ending the text reads nothing past it.
  if (length >= 2 && IsDoubleByteTrail(bytes[1], codePage)) return {2, false};
  return {1, true};
}
