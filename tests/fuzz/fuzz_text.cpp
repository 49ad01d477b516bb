// Walks arbitrary bytes as UTF-8, as Shift-JIS (932) and as code page 949, checking every
// character against the rules of its form, and converts them to UTF-16 and to a code page into
// buffers of sizes taken from the input, checked against the characters converted one by one.
// The whole input is the text; its first bytes also choose the target pages and buffer sizes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "code_page.h"
#include "double_byte.h"
#include "fuzz_input.h"
#include "text_encoding.h"
#include "utf8.h"

namespace {

constexpr int kPages[] = {kTextUtf8, kCodePageShiftJis, kCodePageKorean};

bool IsScalar(char32_t code) {
  return code <= kLastCodePoint && !(code >= 0xD800 && code <= 0xDFFF);
}

// The bytes a UTF-8 sequence with this first byte takes, by its bit pattern alone; 0 for a
// continuation byte and for the bytes past the four-byte forms.
int Utf8FormLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return lead < 0xF8 ? 4 : 0;
}

// Whether the `count` bytes begin some well-formed UTF-8 sequence (or are one), worked out apart
// from the decoder: the code points whose form begins with these bytes make a range, which must
// hold one that is not over-long, not a surrogate and not past U+10FFFF.
bool StartsWellFormed(const unsigned char* bytes, std::size_t count) {
  const int length = Utf8FormLength(bytes[0]);
  if (length == 0 || count > static_cast<std::size_t>(length)) return false;
  if (length == 1) return true;
  char32_t low = bytes[0] & (0xFF >> (length + 1));
  char32_t high = low;
  for (int i = 1; i < length; ++i) {
    const bool given = static_cast<std::size_t>(i) < count;
    if (given && (bytes[i] & 0xC0) != 0x80) return false;
    low = low << 6 | (given ? bytes[i] & 0x3F : 0x00);
    high = high << 6 | (given ? bytes[i] & 0x3F : 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  low = std::max(low, kShortest[length]);
  high = std::min(high, kLastCodePoint);
  return low <= high && !(low >= 0xD800 && high <= 0xDFFF);
}

void CheckUtf8Char(const unsigned char* bytes, std::size_t left, const TextChar& c) {
  const auto length = static_cast<std::size_t>(c.length);
  FuzzCheck(length <= 4 && IsScalar(c.code));
  if (length == static_cast<std::size_t>(Utf8FormLength(bytes[0])) &&
      StartsWellFormed(bytes, length)) {
    // A well-formed sequence is its code point, which writes back byte for byte.
    unsigned char again[4];
    FuzzCheck(EncodeUtf8(c.code, again) == c.length && std::memcmp(again, bytes, length) == 0);
  } else {
    // A bad sequence is one U+FFFD over the longest start of a well-formed sequence it has, or
    // over its first byte when it has none.
    FuzzCheck(c.code == kReplacementChar);
    FuzzCheck(length == 1 || StartsWellFormed(bytes, length));
    FuzzCheck(length == left || !StartsWellFormed(bytes, length + 1));
  }
}

void CheckDoubleByteChar(const unsigned char* bytes, std::size_t left, int page,
                         const TextChar& c) {
  // ASCII is kept as it is and is never a lead byte; a lead byte takes the next one only when
  // that is a trail byte, so no byte is swallowed.
  const bool lead = IsDoubleByteLead(bytes[0], page);
  const bool pair = lead && left >= 2 && IsDoubleByteTrail(bytes[1], page);
  FuzzCheck(c.length == (pair ? 2 : 1));
  if (bytes[0] < 0x80) {
    FuzzCheck(!lead && c.code == bytes[0]);
  } else if (lead && !pair) {
    FuzzCheck(c.code == kNoCodePoint);
  } else {
    // Anything else is the page's character for those bytes: kNoCodePoint only when it has none.
    FuzzCheck(c.code == CodePageCharToCodePoint(page, bytes, c.length));
    FuzzCheck(c.code == kNoCodePoint || IsScalar(c.code));
  }
}

// The span's characters, each checked against its form; together they take the span exactly.
std::vector<TextChar> Walk(const TextSpan& text) {
  std::vector<TextChar> chars;
  std::size_t position = 0;
  ForEachTextChar(text, [&](const TextChar& c) {
    FuzzCheck(c.length >= 1 && static_cast<std::size_t>(c.length) <= text.length - position);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.bytes) + position;
    if (text.codePage == kTextUtf8)
      CheckUtf8Char(bytes, text.length - position, c);
    else
      CheckDoubleByteChar(bytes, text.length - position, text.codePage, c);
    chars.push_back(c);
    position += static_cast<std::size_t>(c.length);
  });
  FuzzCheck(position == text.length);
  return chars;
}

// What a character stands for once converted: bytes that are no character become U+FFFD.
char32_t Converted(char32_t code) { return code == kNoCodePoint ? kReplacementChar : code; }

// A conversion of the whole span, as each character converted alone gives it: the units, with
// the length of the output after each character.
template <typename Unit>
struct Pieces {
  std::basic_string<Unit> units;
  std::vector<std::size_t> ends;
};

template <typename Unit, typename Convert>
Pieces<Unit> ConvertOneByOne(const TextSpan& text, const std::vector<TextChar>& chars,
                             Convert convert) {
  Pieces<Unit> pieces;
  std::size_t position = 0;
  for (const TextChar& c : chars) {
    Unit piece[8];
    const TextSpan one{text.bytes + position, static_cast<std::size_t>(c.length), text.codePage};
    const int count = convert(one, piece, sizeof piece / sizeof piece[0]);
    FuzzCheck(count >= 1 && count <= 4 && piece[count] == 0);
    pieces.units.append(piece, static_cast<std::size_t>(count));
    pieces.ends.push_back(pieces.units.size());
    position += static_cast<std::size_t>(c.length);
  }
  return pieces;
}

// A buffer size from the next input byte: half the time within a few units of what the whole
// text takes with its zero, where one unit decides whether it fits; else anywhere from 1 to 128.
std::size_t Capacity(FuzzInput& input, std::size_t needed) {
  const int pick = input.Byte();
  if (pick < 0x80) return 1 + static_cast<std::size_t>(pick);
  const std::size_t above = needed + 1 + static_cast<std::size_t>(pick & 7);  // 4 below to 3 above
  return above > 4 ? above - 4 : 1;
}

// The whole span converted into a buffer of exactly the capacity taken from the input, so that a
// write past it shows under ASan: when all of it fits with its zero, all of it and its length;
// else the whole characters that fit, zero-ended, and -1.
template <typename Unit, typename Convert>
void CheckCut(const TextSpan& text, const Pieces<Unit>& pieces, FuzzInput& input, Convert convert) {
  const std::size_t capacity = Capacity(input, pieces.units.size());
  const std::unique_ptr<Unit[]> out(new Unit[capacity]);
  const int result = convert(text, out.get(), capacity);
  const bool fits = pieces.units.size() < capacity;
  std::size_t kept = pieces.units.size();
  if (!fits) {
    const auto firstOver = std::lower_bound(pieces.ends.begin(), pieces.ends.end(), capacity);
    kept = firstOver == pieces.ends.begin() ? 0 : *(firstOver - 1);
  }
  FuzzCheck(result == (fits ? static_cast<int>(kept) : -1));
  FuzzCheck(pieces.units.compare(0, kept, out.get(), kept) == 0 && out[kept] == 0);
}

void CheckToUtf16(const TextSpan& text, const std::vector<TextChar>& chars, FuzzInput& input) {
  const auto convert = [](const TextSpan& span, char16_t* out, std::size_t capacity) {
    return TextToUtf16(span, out, capacity);
  };
  const Pieces<char16_t> pieces = ConvertOneByOne<char16_t>(text, chars, convert);
  // Each character is one unit, or a surrogate pair, that reads back as what it stands for.
  std::size_t start = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char16_t* units = pieces.units.data() + start;
    const std::size_t count = pieces.ends[i] - start;
    if (count == 1)
      FuzzCheck(!IsHighSurrogate(units[0]) && !IsLowSurrogate(units[0]) &&
                units[0] == Converted(chars[i].code));
    else
      FuzzCheck(count == 2 && IsHighSurrogate(units[0]) && IsLowSurrogate(units[1]) &&
                JoinSurrogates(units[0], units[1]) == Converted(chars[i].code));
    start = pieces.ends[i];
  }
  CheckCut(text, pieces, input, convert);
}

void CheckConvert(const TextSpan& text, const std::vector<TextChar>& chars, int page,
                  FuzzInput& input) {
  const auto convert = [page](const TextSpan& span, char* out, std::size_t capacity) {
    return ConvertText(span, page, out, capacity);
  };
  const Pieces<char> pieces = ConvertOneByOne<char>(text, chars, convert);
  // Walked in the target page, the converted text splits where its characters meet, and each
  // reads back as what it stands for, or as "?" where a double-byte page cannot hold that.
  const TextSpan back{pieces.units.data(), pieces.units.size(), page};
  std::size_t i = 0;
  std::size_t position = 0;
  ForEachTextChar(back, [&](const TextChar& c) {
    FuzzCheck(i < chars.size());
    position += static_cast<std::size_t>(c.length);
    FuzzCheck(position == pieces.ends[i]);
    FuzzCheck(c.code == Converted(chars[i].code) || (page != kTextUtf8 && c.code == '?'));
    ++i;
  });
  FuzzCheck(i == chars.size());
  CheckCut(text, pieces, input, convert);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact copy with no zero after it, so that a read past the span shows under ASan.
  const std::unique_ptr<char[]> bytes(new char[size]);
  if (size > 0) std::memcpy(bytes.get(), data, size);
  FuzzInput input(data, size);
  for (int page : kPages) {
    const TextSpan text{bytes.get(), size, page};
    const std::vector<TextChar> chars = Walk(text);
    CheckToUtf16(text, chars, input);
    CheckConvert(text, chars, kPages[input.Below(3)], input);
  }
  return 0;
}
