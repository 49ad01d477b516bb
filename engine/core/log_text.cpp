#include "log_text.h"

#include <cstring>

std::size_t ConvertLogLineEnds(const char* text, std::size_t length, char* out) {
  std::size_t o = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '\n') {
      if (i > 0 && text[i - 1] == '\r') {
        // The text already speaks CR LF from here on.
        std::memcpy(out + o, text + i, length - i);
        o += length - i;
        break;
      }
      out[o++] = '\r';
    }
    out[o++] = text[i];
  }
  out[o] = '\0';
  return o;
}
