// Host back end of the code-page tables: glibc's iconv, one converter each way per code page,
// opened on first use and kept.
#include <iconv.h>

#include <cstring>

#include "code_page.h"

namespace {

// Both directions of one code page. A null toUnicode means the pair has not been opened yet, while
// iconv_open's failure value of -1 is not null, so a failed open is remembered and not tried
// again.
struct Converters {
  int codePage;
  iconv_t toUnicode, fromUnicode;
};

Converters g_converters[2] = {{932, nullptr, nullptr}, {949, nullptr, nullptr}};

// Gives null for a code page outside the table and for one where either converter failed to open.
Converters* ConvertersFor(int codePage) {
  for (Converters& c : g_converters) {
    if (c.codePage != codePage) continue;
    if (!c.toUnicode) {
      const char* name = codePage == 932 ? "CP932" : "CP949";
      c.toUnicode = iconv_open("UTF-32LE", name);
      c.fromUnicode = iconv_open(name, "UTF-32LE");
    }
    if (c.toUnicode == reinterpret_cast<iconv_t>(-1) ||
        c.fromUnicode == reinterpret_cast<iconv_t>(-1))
      return nullptr;
    return &c;
  }
  return nullptr;
}

// One conversion from a fresh state; the bytes written, or -1.
int Convert(iconv_t converter, const void* in, std::size_t inLength, void* out,
            std::size_t outLength) {
  // The converters are kept between calls, so this call with null buffers clears any state an
  // earlier or failed conversion left.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* inBytes = static_cast<char*>(const_cast<void*>(in));
  char* outBytes = static_cast<char*>(out);
  std::size_t inLeft = inLength;
  std::size_t outLeft = outLength;
  // Other results of iconv count inexact conversions and are not errors, so only -1 or unread
  // input fails.
  if (iconv(converter, &inBytes, &inLeft, &outBytes, &outLeft) == static_cast<std::size_t>(-1) ||
      inLeft != 0)
    return -1;
  return static_cast<int>(outLength - outLeft);
}

}  // namespace

char32_t CodePageCharToCodePoint(int codePage, const unsigned char* bytes, int length) {
  Converters* c = ConvertersFor(codePage);
  if (!c || length < 1 || length > 2) return kNoCodePoint;
  unsigned char out[8];
  // Exactly one UTF-32 unit is accepted: the bytes 0x41 0x42 are two characters, give 8 bytes and
  // are refused.
  if (Convert(c->toUnicode, bytes, static_cast<std::size_t>(length), out, sizeof out) != 4)
    return kNoCodePoint;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

int CodePointToCodePageChar(int codePage, char32_t code, unsigned char out[2]) {
  Converters* c = ConvertersFor(codePage);
  if (!c) return 0;
  // Low byte first, as UTF-32LE asks whatever the machine's order: U+3042 becomes 42 30 00 00.
  const unsigned char in[4] = {static_cast<unsigned char>(code), static_cast<unsigned char>(code >> 8),
                               static_cast<unsigned char>(code >> 16),
                               static_cast<unsigned char>(code >> 24)};
  unsigned char bytes[4];
  const int length = Convert(c->fromUnicode, in, sizeof in, bytes, sizeof bytes);
  if (length < 1 || length > 2) return 0;
  // This check comes before the copy, so out is untouched whenever 0 is returned.
  if (CodePageCharToCodePoint(codePage, bytes, length) != code) return 0;
  std::memcpy(out, bytes, static_cast<std::size_t>(length));
  return length;
}
