#include "utf8.h"

namespace {

// The bytes a well-formed sequence may take after its first one: the second byte's range
// depends on the first (no over-long forms, no surrogates, nothing past U+10FFFF), the later
// ones are any continuation byte.
struct SequenceForm {
  int length;  // 0: the byte starts no sequence
  unsigned char secondLow, secondHigh;
};

SequenceForm FormOf(unsigned char lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead < 0xC2) return {0, 0, 0};  // a continuation byte, or an over-long two-byte form
  if (lead < 0xE0) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};  // beyond are the surrogates
  if (lead < 0xF0) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead < 0xF4) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};  // beyond is past U+10FFFF
  return {0, 0, 0};
}

}  // namespace

Utf8Char DecodeUtf8Char(const unsigned char* bytes, std::size_t length) {
  const unsigned char lead = bytes[0];
  const SequenceForm form = FormOf(lead);
  if (form.length == 1) return {lead, 1};
  if (form.length == 0) return {kReplacementChar, 1};
  char32_t code = lead & (0xFF >> (form.length + 1));
  for (int i = 1; i < form.length; ++i) {
    if (static_cast<std::size_t>(i) >= length) return {kReplacementChar, i};
    const unsigned char next = bytes[i];
    const unsigned char low = i == 1 ? form.secondLow : 0x80;
    const unsigned char high = i == 1 ? form.secondHigh : 0xBF;
    if (next < low || next > high) return {kReplacementChar, i};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, form.length};
}

int EncodeUtf8(char32_t code, unsigned char out[4]) {
  if (code > kLastCodePoint || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacementChar;
  if (code < 0x80) {
    out[0] = static_cast<unsigned char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  return 4;
}

int EncodeUtf16(char32_t code, char16_t out[2]) {
  if (code > kLastCodePoint || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacementChar;
  if (code < 0x10000) {
    out[0] = static_cast<char16_t>(code);
    return 1;
  }
  code -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 + (code >> 10));
  out[1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
  return 2;
}
