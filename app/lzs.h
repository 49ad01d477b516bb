// The LZS container: a 12-byte header (decoded size, file size, escape value; little-endian 32-bit
// each) followed by a byte-oriented LZ77 code with a single escape byte E:
//   b (not E)          one literal byte b
//   E, E               one literal byte E
//   E, d, n (d not E)  copy n bytes (0 to 255) from distance d back, or d - 1 when d > E
// An escape value above 255 never matches a byte: such a code is all literals.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kLzsHeaderSize = 12;
constexpr int kLzsMaxMatchLength = 255;
constexpr int kLzsMaxDistance = 254;

struct LzsHeader {
  std::uint32_t decodedSize;
  std::uint32_t fileSize;
  std::uint32_t escape;
};

// Why DecodeLzs refused an image.
enum class LzsDamage {
  kNone,
  kShortHeader,          // fewer than 12 bytes
  kFileSizeBeyondImage,  // the file size field is larger than the image
  kFileSizeBelowHeader,  // the file size field is smaller than the header itself
  kCutEscape,            // the code ends inside an escape sequence
  kBadDistance,          // a match reads bytes not yet written: distance 0, or before the start
  kOutputOverrun,        // the code makes more than the decoded size
  kOutputShort,          // the code ends before the decoded size is reached
};

// A short description of the damage, e.g. "escape sequence cut off at the end".
const char* LzsDamageText(LzsDamage damage);

// False when the image is shorter than the header.
bool ReadLzsHeader(const unsigned char* image, std::size_t imageSize, LzsHeader* header);

// Decodes the LZS file image of imageSize bytes.
//
// With a null destination it only reads the header and returns the decoded size field; the code is
// not looked at. With a destination of at least that many bytes it decodes into it and returns the
// same value.
//
// Returns -1 and sets *damage (when given) for an image shorter than 12 bytes and, when decoding,
// for any damage listed in LzsDamage; it then may have written part of the destination. Bytes past
// the file size field are not part of the container and are ignored. A length 0 match reads nothing
// and is accepted with any distance; a match of length n > 0 needs 1 <= distance <= bytes written
// so far. A well-formed code ends exactly at the decoded size; anything else is refused.
//
// Never reads past image + imageSize nor writes past destination + decoded size.
std::int64_t DecodeLzs(const unsigned char* image, std::size_t imageSize,
                       unsigned char* destination, LzsDamage* damage = nullptr);
