#include "lzs.h"

#include <bit>
#include <cstdint>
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

// One element at a time with every size check, while the output written is below stopAt bytes
// and code is left: what the fast loop leaves near the ends of the buffers, and the first bytes.
LzsDamage DecodeCarefully(const unsigned char** inAt, const unsigned char* inEnd,
                          unsigned char* start, unsigned char** outAt, unsigned char* outEnd,
                          unsigned char escape, std::size_t stopAt) {
  const unsigned char* in = *inAt;
  unsigned char* out = *outAt;
  LzsDamage damage = LzsDamage::kNone;
  while (in < inEnd && static_cast<std::size_t>(out - start) < stopAt) {
    const void* found = std::memchr(in, escape, static_cast<std::size_t>(inEnd - in));
    const unsigned char* next = found ? static_cast<const unsigned char*>(found) : inEnd;
    const std::size_t run = static_cast<std::size_t>(next - in);
    if (run > static_cast<std::size_t>(outEnd - out)) {
      damage = LzsDamage::kOutputOverrun;
      break;
    }
    if (run != 0) std::memcpy(out, in, run);
    out += run;
    in = next;
    if (in == inEnd) break;

    if (inEnd - in < 2) {
      damage = LzsDamage::kCutEscape;
      break;
    }
    const unsigned char d = in[1];
    if (d == escape) {
      if (out == outEnd) {
        damage = LzsDamage::kOutputOverrun;
        break;
      }
      *out++ = escape;
      in += 2;
      continue;
    }
    if (inEnd - in < 3) {
      damage = LzsDamage::kCutEscape;
      break;
    }
    const std::size_t n = in[2];
    in += 3;
    if (n == 0) continue;
    const std::size_t distance = d > escape ? d - 1u : d;
    if (distance == 0 || distance > static_cast<std::size_t>(out - start)) {
      damage = LzsDamage::kBadDistance;
      break;
    }
    if (n > static_cast<std::size_t>(outEnd - out)) {
      damage = LzsDamage::kOutputOverrun;
      break;
    }
    CopyMatch(out, distance, n);
    out += n;
  }
  *inAt = in;
  *outAt = out;
  return damage;
}

// The fast loop ---------------------------------------------------------------------------------
//
// It copies in whole blocks and words, writing past the bytes it makes (the bytes that follow
// overwrite them), and runs while both buffers have room for a step's worst case, so it checks no
// sizes: the literal block and the match that ends it (kLiteralBlock + 2 code bytes; on the
// output a block less one byte, then the longest match and the 15 bytes of its last block). Its
// short-distance copies read the 8 bytes before the output position, so it starts only once 8
// bytes are written.
constexpr std::size_t kLiteralBlock = 32;
constexpr std::size_t kFastInput = kLiteralBlock + 2;
constexpr std::size_t kFastOutput = kLiteralBlock - 1 + kLzsMaxMatchLength + 15;
constexpr std::size_t kFastStart = 8;

std::uint64_t LoadWord(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

void Copy8(unsigned char* out, const unsigned char* from) { std::memcpy(out, from, 8); }
void Copy16(unsigned char* out, const unsigned char* from) { std::memcpy(out, from, 16); }

// Copies the kLiteralBlock bytes at in to out and gives the place of the first escape among
// them; kLiteralBlock when there is none.
inline std::size_t CopyLiteralBlock(const unsigned char* in, unsigned char* out,
                                    unsigned char escape) {
#if defined(__SSE2__)
  const __m128i escapes = _mm_set1_epi8(static_cast<char>(escape));
  // Bit kLiteralBlock stands for "none": the count always has a set bit to find.
  std::uint64_t found = std::uint64_t{1} << kLiteralBlock;
  for (std::size_t at = 0; at < kLiteralBlock; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), bytes);
    found |= std::uint64_t{static_cast<std::uint16_t>(
                 _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, escapes)))}
             << at;
  }
  return static_cast<std::size_t>(std::countr_zero(found));
#else
  // The zero-byte test on each word; its lowest flag is always a true one.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::memcpy(out, in, kLiteralBlock);
  for (std::size_t at = 0; at < kLiteralBlock; at += 8) {
    const std::uint64_t x = LoadWord(in + at) ^ kOnes * escape;
    const std::uint64_t found = (x - kOnes) & ~x & kHighs;
    if (found != 0) return at + (static_cast<std::size_t>(std::countr_zero(found)) >> 3);
  }
  return kLiteralBlock;
#endif
}

// Copies a match of n bytes (0 to 255) from distance back, 1 <= distance <= the bytes written
// and at least 8 bytes written, writing up to 24 bytes, or 15 past n. Three 8-byte copies cover
// the usual short match without a branch: from distance back when it is 8 or more (each copy
// reads bytes already written), else from the pattern of the last distance bytes, repeated in a
// word by one multiplication (the copies do not overlap, so nothing carries), and stored at a
// step of the largest multiple of the distance within 8.
inline void CopyMatchFast(unsigned char* out, std::size_t distance, std::size_t n) {
  static constexpr std::uint64_t kRepeat[9] = {
      0, 0x0101010101010101u, 0x0001000100010001u, 0x0001000001000001u, 0x0000000100000001u,
      0x0000010000000001u,    0x0001000000000001u, 0x0100000000000001u, 1};
  static constexpr unsigned char kStep[9] = {0, 8, 8, 6, 8, 5, 6, 7, 8};
  const std::size_t near = distance < 8 ? distance : 8;
  const std::uint64_t pattern = (LoadWord(out - 8) >> (8 * (8 - near))) * kRepeat[near];
  unsigned char patternBytes[8];
  std::memcpy(patternBytes, &pattern, sizeof pattern);
  const bool repeats = distance < 8;
  // Chosen by a mask rather than a branch: whether the distance is below 8 is as good as random.
  const std::uintptr_t choose = std::uintptr_t{0} - repeats;
  const std::uintptr_t farFrom = reinterpret_cast<std::uintptr_t>(out - distance);
  const unsigned char* from = reinterpret_cast<const unsigned char*>(
      farFrom ^ ((farFrom ^ reinterpret_cast<std::uintptr_t>(patternBytes)) & choose));
  const std::size_t fromStep = 8 & ~choose;
  const std::size_t step = kStep[near];
  Copy8(out, from);
  Copy8(out + step, from + fromStep);
  Copy8(out + 2 * step, from + 2 * fromStep);
  if (n <= 2 * step + 8) return;
  if (repeats) {
    for (std::size_t at = 3 * step; at < n; at += step) Copy8(out + at, patternBytes);
  } else if (distance < 16) {
    for (std::size_t at = 24; at < n; at += 8) Copy8(out + at, out - distance + at);
  } else {
    for (std::size_t at = 24; at < n; at += 16) Copy16(out + at, out - distance + at);
  }
}

// Decodes while both buffers have room for the worst case of a step (see above).
LzsDamage DecodeFast(const unsigned char** inAt, const unsigned char* inEnd, unsigned char* start,
                     unsigned char** outAt, unsigned char* outEnd, unsigned char escape) {
  const unsigned char* in = *inAt;
  unsigned char* out = *outAt;
  LzsDamage damage = LzsDamage::kNone;
  while (static_cast<std::size_t>(inEnd - in) >= kFastInput &&
         static_cast<std::size_t>(outEnd - out) >= kFastOutput) {
    const std::size_t run = CopyLiteralBlock(in, out, escape);
    in += run;
    out += run;
    if (run == kLiteralBlock) continue;
    const unsigned char d = in[1];
    if (d == escape) {  // the block put the escape byte in place already
      ++out;
      in += 2;
      continue;
    }
    const std::size_t n = in[2];
    in += 3;
    // A length 0 match reads nothing: it takes distance 1, always valid here. Distance 0 wraps
    // round to the largest value.
    const std::size_t distance = n == 0 ? 1 : d - std::size_t{d > escape};
    if (distance - 1 >= static_cast<std::size_t>(out - start)) {
      damage = LzsDamage::kBadDistance;
      break;
    }
    CopyMatchFast(out, distance, n);
    out += n;
  }
  *inAt = in;
  *outAt = out;
  return damage;
}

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
  LzsDamage damage = DecodeCarefully(&in, inEnd, start, &out, outEnd, escape, kFastStart);
  if (damage == LzsDamage::kNone && std::endian::native == std::endian::little)
    damage = DecodeFast(&in, inEnd, start, &out, outEnd, escape);
  if (damage == LzsDamage::kNone)
    damage = DecodeCarefully(&in, inEnd, start, &out, outEnd, escape, SIZE_MAX);
  if (damage != LzsDamage::kNone) return damage;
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
