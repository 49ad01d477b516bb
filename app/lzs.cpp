#include "lzs.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

std::uint32_t ReadU32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::int64_t Refuse(LzsDamage reason, LzsDamage* damage) {
  if (damage) *damage = reason;
  return -1;
}

// Copies a match of n bytes from distance back, 1 <= distance. When the source overlaps the
// bytes being written the pattern of the last distance bytes repeats; each copy doubles the span
// that already holds it, so every memcpy has disjoint ranges.
inline void CopyMatch(unsigned char* out, std::size_t distance, std::size_t n) {
  if (distance >= n) {
    std::memcpy(out, out - distance, n);
  } else if (distance == 1) {
    std::memset(out, out[-1], n);
  } else {
    std::size_t span = distance;
    while (n > span) {
      std::memcpy(out, out - span, span);
      out += span;
      n -= span;
      span *= 2;
    }
    std::memcpy(out, out - span, n);
  }
}

// The fast path writes whole blocks and words, past the bytes it makes (the bytes that follow
// overwrite them). It runs while there is room for a step's worst case: on the input a literal
// block of 16 and the two code bytes after it; on the output a literal run of 15 before a match,
// the longest match, and 15 bytes of its last block.
constexpr std::size_t kWildRoom = 15 + kLzsMaxMatchLength + 15;
constexpr std::size_t kWordInput = 16 + 2;

std::uint64_t LoadWord(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Copies a match in whole words, writing up to 15 bytes further than n (below a distance of 8,
// 22 bytes from out however short the match). Each word read lies wholly in bytes already written. Below a distance of 8, and
// with 8 bytes written, the pattern of the last distance bytes is repeated in a word by one
// multiplication (the copies do not overlap, so nothing carries) and stored at a step of the
// largest multiple of the distance within 8: no store reads what another has just written.
inline void CopyMatchWide(unsigned char* out, std::size_t distance, std::size_t n,
                          std::size_t written) {
  static constexpr std::uint64_t kRepeat[8] = {
      0, 0x0101010101010101u, 0x0001000100010001u, 0x0001000001000001u, 0x0000000100000001u,
      0x0000010000000001u,    0x0001000000000001u, 0x0100000000000001u};
  static constexpr unsigned char kStep[8] = {0, 8, 8, 6, 8, 5, 6, 7};
  unsigned char* const end = out + n;
  const unsigned char* from = out - distance;
  if (distance >= 16) {
    do {
      std::memcpy(out, from, 16);
      out += 16;
      from += 16;
    } while (out < end);
    return;
  }
  if (distance < 8) {
    if (written < 8) {  // only at the very start
      CopyMatch(out, distance, n);
      return;
    }
    const std::uint64_t pattern = (LoadWord(out - 8) >> (8 * (8 - distance))) * kRepeat[distance];
    const std::size_t step = kStep[distance];
    std::memcpy(out, &pattern, 8);
    std::memcpy(out + step, &pattern, 8);
    std::memcpy(out + 2 * step, &pattern, 8);
    for (std::size_t at = 3 * step; at < n; at += step) std::memcpy(out + at, &pattern, 8);
    return;
  }
  // Both words of a step read bytes at least 8 back.
  while (out < end) {
    std::memcpy(out, from, 8);
    std::memcpy(out + 8, from + 8, 8);
    out += 16;
    from += 16;
  }
}

#if defined(__SSE2__)
// Copies the 16 bytes at in to out; bit i of the result is set where byte i is the escape.
inline unsigned CopyLiteralBlock(const unsigned char* in, unsigned char* out, __m128i escapes) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, escapes)));
}
#else
// The same from the zero-byte test on each word: only the lowest bit set is sure to be an
// escape, and only it is used.
inline unsigned CopyLiteralBlock(const unsigned char* in, unsigned char* out,
                                 unsigned char escape) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::memcpy(out, in, 16);
  for (int at = 0; at < 16; at += 8) {
    const std::uint64_t x = LoadWord(in + at) ^ kOnes * escape;
    const std::uint64_t found = (x - kOnes) & ~x & kHighs;
    if (found != 0) return 1u << (at + (std::countr_zero(found) >> 3));
  }
  return 0;
}
#endif

LzsDamage DecodeCode(const unsigned char* in, const unsigned char* inEnd, unsigned char* start,
                     unsigned char* outEnd, std::uint32_t escapeField) {
  unsigned char* out = start;
  if (escapeField > 255) {
    const std::size_t length = static_cast<std::size_t>(inEnd - in);
    if (length > static_cast<std::size_t>(outEnd - out)) return LzsDamage::kOutputOverrun;
    if (length != 0) std::memcpy(out, in, length);
    return length == static_cast<std::size_t>(outEnd - out) ? LzsDamage::kNone
                                                            : LzsDamage::kOutputShort;
  }
  const unsigned char escape = static_cast<unsigned char>(escapeField);

  // Fast path: literals 16 at a time (the escape found by one comparison of the block); the room
  // left makes the size checks unneeded.
  if constexpr (std::endian::native == std::endian::little) {
#if defined(__SSE2__)
    const __m128i escapes = _mm_set1_epi8(static_cast<char>(escape));
#else
    const unsigned char escapes = escape;
#endif
    while (static_cast<std::size_t>(inEnd - in) >= kWordInput &&
           static_cast<std::size_t>(outEnd - out) >= kWildRoom) {
      const unsigned found = CopyLiteralBlock(in, out, escapes);
      if (found == 0) {
        in += 16;
        out += 16;
        continue;
      }
      const int run = std::countr_zero(found);
      in += run;
      out += run;
      const unsigned char d = in[1];
      if (d == escape) {
        *out++ = escape;
        in += 2;
        continue;
      }
      const std::size_t n = in[2];
      in += 3;
      if (n == 0) continue;
      const std::size_t distance = d > escape ? d - 1u : d;
      // Distance 0 wraps round to the largest value.
      const std::size_t written = static_cast<std::size_t>(out - start);
      if (distance - 1 >= written) return LzsDamage::kBadDistance;
      CopyMatchWide(out, distance, n, written);
      out += n;
    }
  }

  while (in < inEnd) {
    const void* found = std::memchr(in, escape, static_cast<std::size_t>(inEnd - in));
    const unsigned char* next = found ? static_cast<const unsigned char*>(found) : inEnd;
    const std::size_t run = static_cast<std::size_t>(next - in);
    if (run > static_cast<std::size_t>(outEnd - out)) return LzsDamage::kOutputOverrun;
    if (run != 0) std::memcpy(out, in, run);
    out += run;
    in = next;
    if (in == inEnd) break;

    if (inEnd - in < 2) return LzsDamage::kCutEscape;
    const unsigned char d = in[1];
    if (d == escape) {
      if (out == outEnd) return LzsDamage::kOutputOverrun;
      *out++ = escape;
      in += 2;
      continue;
    }
    if (inEnd - in < 3) return LzsDamage::kCutEscape;
    const std::size_t n = in[2];
    in += 3;
    if (n == 0) continue;
    const std::size_t distance = d > escape ? d - 1u : d;
    if (distance == 0 || distance > static_cast<std::size_t>(out - start))
      return LzsDamage::kBadDistance;
    if (n > static_cast<std::size_t>(outEnd - out)) return LzsDamage::kOutputOverrun;
    CopyMatch(out, distance, n);
    out += n;
  }
  return out == outEnd ? LzsDamage::kNone : LzsDamage::kOutputShort;
}

}  // namespace

const char* LzsDamageText(LzsDamage damage) {
  switch (damage) {
    case LzsDamage::kNone:
      return "no damage";
    case LzsDamage::kShortHeader:
      return "shorter than the 12-byte header";
    case LzsDamage::kFileSizeBeyondImage:
      return "file size field larger than the file";
    case LzsDamage::kFileSizeBelowHeader:
      return "file size field smaller than the header";
    case LzsDamage::kCutEscape:
      return "escape sequence cut off at the end";
    case LzsDamage::kBadDistance:
      return "match distance reaches outside the output written so far";
    case LzsDamage::kOutputOverrun:
      return "code decodes to more than the decoded size";
    case LzsDamage::kOutputShort:
      return "code decodes to less than the decoded size";
  }
  return "unknown damage";
}

bool ReadLzsHeader(const unsigned char* image, std::size_t imageSize, LzsHeader* header) {
  if (imageSize < kLzsHeaderSize) return false;
  header->decodedSize = ReadU32(image);
  header->fileSize = ReadU32(image + 4);
  header->escape = ReadU32(image + 8);
  return true;
}

std::int64_t DecodeLzs(const unsigned char* image, std::size_t imageSize,
                       unsigned char* destination, LzsDamage* damage) {
  if (damage) *damage = LzsDamage::kNone;
  LzsHeader header;
  if (!ReadLzsHeader(image, imageSize, &header)) return Refuse(LzsDamage::kShortHeader, damage);
  if (!destination) return header.decodedSize;

  if (header.fileSize > imageSize) return Refuse(LzsDamage::kFileSizeBeyondImage, damage);
  if (header.fileSize < kLzsHeaderSize) return Refuse(LzsDamage::kFileSizeBelowHeader, damage);
  const LzsDamage found = DecodeCode(image + kLzsHeaderSize, image + header.fileSize, destination,
                                     destination + header.decodedSize, header.escape);
  if (found != LzsDamage::kNone) return Refuse(found, damage);
  return header.decodedSize;
}
