// The text of the public calls: Shift-JIS (code page 932, the default, which the log keeps) or
// UTF-8 (65001), one setting in a record of its own so that start-up keeps it. Strings are walked
// character by character in either form, and converted where the platform's wide calls or the
// Shift-JIS log need another. Platform-free; the double-byte tables are the platform's own
// (code_page.h).
#pragma once
#include <cstddef>

#include "code_page.h"
#include "double_byte.h"

constexpr int kTextShiftJis = kCodePageShiftJis;
constexpr int kTextUtf8 = 65001;

struct TextSettings {
  int encoding;  // kTextShiftJis or kTextUtf8
};

extern TextSettings g_text;

// The bodies of SetTextEncoding (-1, nothing changed, for another value) and GetTextEncoding.
int SetTextEncodingBody(int encoding);
int GetTextEncodingBody();

// A string as it is walked: `length` bytes in a code page, kTextUtf8 or one of the double-byte
// pages (a font of the Korean character set reads the Shift-JIS setting's text as 949).
struct TextSpan {
  const char* bytes;
  std::size_t length;
  int codePage;
};

// The zero-ended text, in the encoding in force.
TextSpan TextInForce(const char* text);

// One character: its code point, or kNoCodePoint for bytes of a double-byte page that stand for
// no character (a lead byte without its trail byte among them); and the bytes it took.
struct TextChar {
  char32_t code;
  int length;
};

// The character at `position` (below the span's length). Bad UTF-8 is U+FFFD, one for each bad
// sequence; nothing past the span's length is read.
TextChar NextTextChar(const TextSpan& text, std::size_t position);

// Calls visit(TextChar) for each character of the span, in order.
template <typename Visit>
void ForEachTextChar(const TextSpan& text, Visit visit) {
  for (std::size_t position = 0; position < text.length;) {
    const TextChar c = NextTextChar(text, position);
    visit(c);
    position += static_cast<std::size_t>(c.length);
  }
}

// The span as UTF-16 with a zero after it, in out (capacity units, at least 1). Characters that
// are no character (kNoCodePoint) become U+FFFD. Returns the units written without the zero, or
// -1 when not all of the text fits: out then holds the whole characters that fit, zero-ended.
int TextToUtf16(const TextSpan& text, char16_t* out, std::size_t capacity);
// Zero-ended UTF-16 (unpaired surrogates read as U+FFFD) as text of a code page with a zero after
// it, in out (capacity bytes, at least 1); a character the page cannot hold is "?". Returns the
// bytes written without the zero, or -1 when not all fits (out holds the whole characters that
// fit, zero-ended).
int Utf16ToText(const char16_t* text, int codePage, char* out, std::size_t capacity);
// The span in another code page, as Utf16ToText writes it.
int ConvertText(const TextSpan& text, int codePage, char* out, std::size_t capacity);

// Text in the encoding in force (or in the one given), as the Shift-JIS the log keeps: in
// Shift-JIS already it is handed back as it is, else converted into the buffer (cut at a
// character when it must be).
constexpr std::size_t kLogTextBufferSize = 1024;
const char* TextForLog(const char* text, char (&buffer)[kLogTextBufferSize]);
const char* TextForLog(const char* text, int encoding, char (&buffer)[kLogTextBufferSize]);
