#include "sound/ogg_pages.h"

#include <cstring>

namespace {

constexpr std::uint8_t kEndOfStream = 0x04;

// The length of the page that starts at `at`, or 0 when it does not fit in the bytes.
std::uint32_t PageLength(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t at) {
  if (size - at < 27 || std::memcmp(bytes + at, "OggS", 4) != 0) return 0;
  const std::uint32_t segments = bytes[at + 26];
  if (size - at - 27 < segments) return 0;
  std::uint32_t length = 27 + segments;
  for (std::uint32_t i = 0; i < segments; ++i) length += bytes[at + 27 + i];
  return length;
}

}  // namespace

bool OggTailEndsStream(const std::uint8_t* tail, std::uint32_t bytes) {
  // The last page is the one that starts latest and ends exactly at the end.
  for (std::uint32_t at = bytes >= 27 ? bytes - 27 + 1 : 0; at-- > 0;) {
    if (PageLength(tail, bytes, at) == bytes - at) return (tail[at + 5] & kEndOfStream) != 0;
  }
  return false;
}
